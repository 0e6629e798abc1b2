#pragma once
// The engine's one HTTP client over libcurl's multi interface. The frame loop calls Pump once per frame on
// the main thread; transfers advance there and completions run there, so nothing else needs a lock.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

typedef void CURLM;

namespace engine::net {

class WebRequest;

class HttpClient {
 public:
  // Advances every transfer and runs the completions that are due. Costs next to nothing when idle.
  static void Pump();
  // Sleeps until a transfer has something to do or `timeoutMs` has passed; for blocking waits and tools.
  static void WaitForActivity(int timeoutMs);
  // Certificate authorities (a PEM file) trusted for HTTPS on top of the system store; empty for none.
  // Read when set: later requests use it, running ones keep what they started with.
  static void SetExtraCaFile(const std::string& path);
  static const std::string& ExtraCaFile();
  // Largest body a response sent with a content encoding (gzip, deflate) may decode to; a larger one
  // fails the request with a connection error. Read when a request starts.
  static void SetMaxDecodedSize(uint64_t bytes);
  static uint64_t MaxDecodedSize();
  // Requests sent and not yet done.
  static size_t ActiveCount();

  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

 private:
  friend class WebRequest;
  HttpClient();
  ~HttpClient();
  static HttpClient& Instance();

  bool Start(const std::shared_ptr<WebRequest>& request, std::string& error);
  void Stop(WebRequest& request);  // takes an aborted request out of the transfer set
  void QueueCompletion(std::shared_ptr<WebRequest> request);
  void PumpOnce();
  std::shared_ptr<const std::string> CaBundle() const { return caBundle_; }

  CURLM* multi_ = nullptr;
  std::vector<std::shared_ptr<WebRequest>> active_;
  std::vector<std::shared_ptr<WebRequest>> ready_;  // done, completion not yet run
  std::string extraCaFile_;
  std::shared_ptr<const std::string> caBundle_;  // system store + extra file, as PEM; null without extra
  uint64_t maxDecoded_ = 256ull << 20;
};

}  // namespace engine::net
