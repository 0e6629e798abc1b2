#pragma once
// The host's HTTP facade: fixed headers, the encrypted parameter text of the game's servers, the
// decoding of their encrypted replies, and frame-stepped and blocking request operations.
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/bundle.h"
#include "engine/core/json_depth.h"
#include "engine/core/log.h"
#include "engine/net/web_request.h"
#include "host/common/singleton.h"
#include "host/net/aes.h"
#include "host/net/server_data.h"

namespace Common::Utils {

using Request = std::shared_ptr<engine::net::WebRequest>;
using HTTPResult = std::function<void(Request)>;
using HTTPProgress = std::function<void(float progress, uint64_t compBytes, uint64_t totalBytes)>;
template <typename T>
using HTTPSucceed = std::function<void(T)>;
using HTTPFailed = std::function<void(long long errCode, std::string errMsg)>;
// Ordered key-value pairs: forms, headers and parameter maps keep the order they are given in.
using Pairs = std::vector<std::pair<std::string, std::string>>;

class HTTPManager : public Common::Template::Singleton<HTTPManager> {
 public:
  // The fixed request headers, built once.
  static const Pairs& HEADERS();

  static std::string EncodeParams(const Pairs& params);
  // Completed request -> T, or nothing when the request failed or the reply does not decode.
  template <typename T>
  static std::optional<T> DecodeResult(const engine::net::WebRequest& uwr);
  // The decrypted reply text, or nothing (logged) when the request failed or the text does not decrypt.
  static std::optional<std::string> DecryptResult(const engine::net::WebRequest& uwr);

  static Request SendGet(const std::string& _url, const Pairs& _headers, const Pairs& _form);
  static Request SendPost(const std::string& _url, const Pairs& _headers, const Pairs& _form);

  // Frame-stepped: each starts a task on the persistent runner and returns at once.
  void SendHttpRequest(const std::string& _url, const std::string& _method, const Pairs& _form, HTTPResult _cb,
                       int timeout);
  void Get(const std::string& _url, const Pairs& _headers, HTTPResult _cb);
  void Post(const std::string& _url, const Pairs& _headers, std::vector<engine::net::MultipartSection> _form,
            HTTPResult _cb);
  void TouchFile(const std::string& _url, HTTPResult _cb);
  void DownloadFile(const std::string& _url, const std::string& _fullName, HTTPResult _cb, HTTPProgress _progress,
                    int timeout);
  // DownloadFile that keeps a partial file for a later attempt: with a validator (ETag or Last-Modified of
  // the earlier attempt) it asks only for the missing bytes, and the server sends the whole file again
  // when the entity changed; without one, a partial file is dropped and the download starts over.
  void DownloadFileResumable(const std::string& _url, const std::string& _fullName, const std::string& validator,
                             HTTPResult _cb, HTTPProgress _progress, int timeout);
  void UploadFile(const std::string& _url, std::string _strBuffer, const std::string& _fileName, HTTPResult _cb,
                  HTTPProgress _progress);
  void UploadLocalRrecord(const std::string& _url, const std::string& _fileName, const std::string& cmd);
  void DonloadLocalRrecord(const std::string& _url, const std::string& _fileName, const std::string& cmd);
  // A bundle fetched into memory and opened (not cached). The all-ones checksum means "no CRC check".
  // The bundle belongs to the callback: unload and destroy it when done.
  void GetAssetBundle(const std::string& _url, HTTPSucceed<engine::Bundle*> _succeed, HTTPFailed _failed);
  // A GET (not sent) whose body goes into the engine's bundle cache as <file name of the URL>/<_hash>,
  // checked against _crc; a hash that is not 32 hexadecimal digits counts as all zeros.
  static Request CreateAssetBundleCache(const std::string& _url, uint32_t _crc, const std::string& _hash);

  // Blocking: hold the calling thread until done.
  Request SendHttpRequestSync(const std::string& _url, const std::string& _method, const Pairs& _form, int timeout);
  static std::string LoadStreamingTextAsset(const std::string& filePath);

  // Where completed record transfers go: the script host's event dispatch (installed by it).
  static std::function<void(const std::string& cmd, Request request)>& scriptEvents();
};

template <typename T>
std::optional<T> HTTPManager::DecodeResult(const engine::net::WebRequest& uwr) {
  auto text = DecryptResult(uwr);
  if (!text) return std::nullopt;
  try {
    // A deep reply would overflow the stack as it is copied out; it is refused before parsing.
    if (engine::JsonNestsDeeperThan(*text, engine::kScriptJsonDepthLimit))
      throw std::length_error(engine::JsonTooDeepMessage(engine::kScriptJsonDepthLimit));
    return nlohmann::json::parse(*text).get<T>();
  } catch (const std::exception& e) {
    engine::Log::ErrorFormat("DecodeResult: the reply is not the expected JSON: {0}", e.what());
    return std::nullopt;
  }
}

}  // namespace Common::Utils
