/*
 * Builds web requests and sees them through, either in coroutines started on CoroutineController
 * or by blocking the calling thread. A frame-stepped method first sets up the whole request
 * (address, headers, download handler, timeout), then moves it with its callbacks into one of the
 * tasks below, which sends it, waits and reports. SendGet, SendPost and CreateAssetBundleCache
 * return the request unsent, so the caller must send it. Apart from the bundle and record
 * downloads, a result callback also runs for a failed request and has to check the result itself.
 * Calls share just the fixed header list and the script event sink.
 */
#include "host/net/http_manager.h"

#include <algorithm>

#include "engine/assets/bundle_cache.h"
#include "engine/core/application.h"
#include "engine/core/task.h"
#include "engine/net/download_handler_file.h"
#include "engine/net/http_client.h"
#include "host/common/coroutine_controller.h"
#include "host/common/game_define.h"
#include "host/common/file_helper.h"
#include "host/net/time_helper.h"

namespace Common::Utils {
namespace {

using engine::net::WebRequest;
using engine::net::WebRequestResult;

// Only these two results count as failure; anything else that is not Success passes as not failed.
// Code that needs a usable body, such as DecryptResult, compares with Success instead.
bool Failed(const WebRequest& r) {
  return r.result() == WebRequestResult::ConnectionError || r.result() == WebRequestResult::ProtocolError;
}

// A refused header is logged and left out while the remaining ones are still set, so the request
// goes out without it.
void SetHeaders(WebRequest& r, const Pairs& headers) {
  for (const auto& [name, value] : headers)
    if (!r.SetRequestHeader(name, value)) engine::Log::WarningFormat("HTTP header {0} refused: it holds a line break", name);
}

// Returns 0 for "not known": the header is missing, empty or holds anything but digits. "120"
// builds up as 1, 12, 120, while "12, 12" stops at the comma and gives 0.
uint64_t ContentLength(const WebRequest& r) {
  auto v = r.GetResponseHeader("Content-Length");
  if (!v) return 0;
  uint64_t n = 0;
  for (char c : *v) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + static_cast<uint64_t>(c - '0');
  }
  return n;
}

// The log line is written even without a callback; DownloadToMemoryTask passes nullptr to get just
// that.
void ReportProgress(const HTTPProgress& progress, const WebRequest& r, uint64_t length) {
  if (progress) progress(r.downloadProgress(), r.downloadedBytes(), length);
  engine::Log::InfoFormat("Download progress->{0} downloadedBytes->{1} length->{2}", r.downloadProgress(),
                          r.downloadedBytes(), length);
}

// The tasks take their parameters by value because these live on in the coroutine frame after the
// starting method has returned; a reference to a caller's string or callback would dangle at the
// first suspension.
engine::Task SendHttpRequestTask(Request req, HTTPResult cb) {
  req->Send();
  co_await req;
  if (Failed(*req)) engine::Log::Error(req->error());
  if (cb) cb(req);
}

// Unlike SendHttpRequestTask it logs no error, so the callback is the only place where a failure
// shows.
engine::Task GetTask(Request req, HTTPResult cb) {
  req->Send();
  co_await req;
  if (cb) cb(req);
}

// At most one of the two callbacks runs: failed for a transfer error or a body that does not open
// as a bundle, succeed otherwise.
engine::Task GetAssetBundleTask(Request req, HTTPSucceed<engine::Bundle*> succeed, HTTPFailed failed) {
  req->Send();
  co_await req;
  if (Failed(*req)) {
    if (failed) failed(req->responseCode(), req->error());
    co_return;
  }
  std::string error;
  // The all-ones checksum asks for no check: checking it would refuse nearly every bundle.
  engine::Bundle* bundle = engine::Bundle::LoadFromMemory(req->bytes(), 0, error);
  // Here the transfer itself went through, so the code passed on is that of a good response and
  // only the message tells what went wrong.
  if (!bundle) {
    if (failed) failed(req->responseCode(), error);
    co_return;
  }
  if (succeed) succeed(bundle);
}

engine::Task TouchFileTask(Request req, HTTPResult cb) {
  req->Send();
  co_await req;
  if (Failed(*req)) engine::Log::Info(req->error());
  if (cb && req->IsDone()) cb(req);
}

// Waits a frame before sending, then reports once per frame until the request is done. The
// callback runs whatever the result.
engine::Task DownloadFileTask(Request req, std::string url, std::string fullName, HTTPResult cb, HTTPProgress progress) {
  co_await engine::NextFrame();
  engine::Log::InfoFormat("Start download file _url-->{0} to file-->{1}", url, fullName);
  req->Send();
  uint64_t length = ContentLength(*req);
  while (!req->IsDone()) {
    // The length is unknown until the response headers have arrived, so it is looked up again each
    // frame while it is still 0.
    if (length == 0) length = ContentLength(*req);
    ReportProgress(progress, *req, length);
    co_await engine::NextFrame();
  }
  if (length == 0) length = ContentLength(*req);
  // The loop ends without reporting the finished state, so this last report delivers the final
  // byte count, also for a transfer that was done before the first check.
  ReportProgress(progress, *req, length);
  if (cb) cb(req);
}

// The resumable form counts the bytes of the file, not of this response: a continued transfer reports
// the kept partial too, and an error page reports nothing, so it can never pass for the file's size.
engine::Task ResumableDownloadTask(Request req, std::string url, std::string fullName, HTTPResult cb,
                                   HTTPProgress progress) {
  co_await engine::NextFrame();
  engine::Log::InfoFormat("Start download file _url-->{0} to file-->{1}", url, fullName);
  req->Send();
  // The cast is unchecked: this task may only be given a request whose handler is a
  // DownloadHandlerFile, as DownloadFileResumable installs.
  auto report = [&] {
    auto* file = static_cast<const engine::net::DownloadHandlerFile*>(req->downloadHandler());
    const bool kept = file->keepsBody();
    const uint64_t bytes = kept ? file->fileBytes() : 0;
    const uint64_t length = kept ? file->expectedFileBytes() : 0;
    float fraction = 0;
    // Success gives exactly 1 even when no length is known. Before that, 300 of 1200 bytes give
    // 0.25, an unknown length gives 0, and the minimum holds the fraction at 1 if more bytes
    // arrive than expected.
    if (req->IsDone() && req->result() == WebRequestResult::Success) fraction = 1;
    else if (length > 0) fraction = static_cast<float>(std::min(1.0, static_cast<double>(bytes) / static_cast<double>(length)));
    if (progress) progress(fraction, bytes, length);
    engine::Log::InfoFormat("Download progress->{0} downloadedBytes->{1} length->{2}", fraction, bytes, length);
  };
  while (!req->IsDone()) {
    report();
    co_await engine::NextFrame();
  }
  report();
  if (cb) cb(req);
}

engine::Task DownloadToMemoryTask(Request req, std::function<void(Request)> done) {
  req->Send();
  co_await req;
  // Anything but Success ends the task here without a callback, so done can rely on a complete
  // response.
  if (req->result() != WebRequestResult::Success) co_return;
  uint64_t length = ContentLength(*req);
  ReportProgress(nullptr, *req, length);
  if (done) done(req);
}

// Progress is reported only while the request runs; completion is told by cb. The total passed in
// is the size of the file content alone.
engine::Task UploadFileTask(Request req, uint64_t length, HTTPResult cb, HTTPProgress progress) {
  co_await engine::NextFrame();
  req->Send();
  while (!req->IsDone()) {
    if (progress) progress(req->uploadProgress(), req->uploadedBytes(), length);
    co_await engine::NextFrame();
  }
  if (Failed(*req)) engine::Log::Info(req->error());
  if (cb) cb(req);
}

// Joins the pairs in their given order. With a=1, b empty and c={}, skipEmpty gives "a=1"; without
// it the result is "a=1&b=&c={}".
std::string JoinForm(const Pairs& form, bool skipEmpty) {
  std::string out;
  for (const auto& [k, v] : form) {
    if (skipEmpty && (v.empty() || v == "{}")) continue;
    // Testing the output rather than the index keeps a skipped first pair from leaving a leading
    // "&".
    if (!out.empty()) out += "&";
    out += k + "=" + v;
  }
  return out;
}

}  // namespace

// The list is filled on the first call, so the version and time zone read then stay in use until
// the process ends.
const Pairs& HTTPManager::HEADERS() {
  static const Pairs headers = {
      {"User-Agent", "lynxdune client"},
      {"content-type", "application/x-www-form-urlencoded"},
      {"Accept-Encoding", "gzip"},
      {"requestindex", "0"},
      {"Udid", "1"},
      {"sig", "sig"},
      {"Appid", engine::Application::Identifier()},
      {"clientv", Game::GameDefine::VersionInfo::LocalAppVer()},
      {"time-zone", TimeHelper::GetSysTimeZone()},
  };
  return headers;
}

std::string HTTPManager::EncodeParams(const Pairs& params) {
  std::string text = "{";
  for (const auto& [k, v] : params) text += "\"" + k + "\":\"" + v + "\",";
  text += "}";
  std::string cipher = AES::Encrypt(text);
  std::string out;
  // Each replaced plus sign adds two characters, so the 16 spare bytes cover eight of them before
  // the string has to grow.
  out.reserve(cipher.size() + 16);
  for (char c : cipher) {
    // In form-encoded text a bare plus reads as a space, which would damage the cipher text on the
    // receiving side.
    if (c == '+') out += "%2B";
    else out.push_back(c);
  }
  return out;
}

// The request must have completed. A failed request and a decryption that throws both end as
// nullopt, so DecodeResult needs no handling of its own for them.
std::optional<std::string> HTTPManager::DecryptResult(const WebRequest& uwr) {
  if (uwr.result() != WebRequestResult::Success) {
    engine::Log::Error(uwr.error());
    return std::nullopt;
  }
  std::string text;
  try {
    text = AES::Decrypt(uwr.text());
  } catch (const std::exception& e) {
    engine::Log::ErrorFormat("DecodeResult: the reply does not decrypt: {0}", e.what());
    return std::nullopt;
  }
  engine::Log::Info("result->" + text);
  return text;
}

// Only builds the request. Pairs with an empty or "{}" value are dropped, and without any
// remaining pair the address gets no "?".
Request HTTPManager::SendGet(const std::string& _url, const Pairs& _headers, const Pairs& _form) {
  std::string query = JoinForm(_form, true);
  engine::Log::Info("Send Http Request Get url->" + _url + ", params->" + query);
  std::string url = query.empty() ? _url : _url + "?" + query;
  Request r = WebRequest::Get(url);
  SetHeaders(*r, _headers);
  return r;
}

// Unlike SendGet it keeps empty values, so the server sees each key of the form.
Request HTTPManager::SendPost(const std::string& _url, const Pairs& _headers, const Pairs& _form) {
  std::string body = JoinForm(_form, false);
  engine::Log::Info("Send Http Request Post url->" + _url + ", params->" + body);
  Request r = WebRequest::Post(_url, body);
  SetHeaders(*r, _headers);
  return r;
}

// The comparison is exact: "GET" gives a GET, and any other text, "get" included, gives a POST.
// The timeout is handed over even when it is 0, whereas DownloadFile sets it only above 0.
void HTTPManager::SendHttpRequest(const std::string& _url, const std::string& _method, const Pairs& _form,
                                  HTTPResult _cb, int timeout) {
  Request r = _method == "GET" ? SendGet(_url, HEADERS(), _form) : SendPost(_url, HEADERS(), _form);
  r->SetTimeout(timeout);
  CoroutineController::Start(SendHttpRequestTask(std::move(r), std::move(_cb)));
}

void HTTPManager::Get(const std::string& _url, const Pairs& _headers, HTTPResult _cb) {
  Request r = WebRequest::Get(_url);
  SetHeaders(*r, _headers);
  CoroutineController::Start(GetTask(std::move(r), std::move(_cb)));
}

// The handler must be set before the task sends the request, as it receives the body that the task
// later opens from memory.
void HTTPManager::GetAssetBundle(const std::string& _url, HTTPSucceed<engine::Bundle*> _succeed, HTTPFailed _failed) {
  Request r = WebRequest::Get(_url);
  r->SetDownloadHandler(std::make_unique<engine::net::DownloadHandlerBundle>());
  CoroutineController::Start(GetAssetBundleTask(std::move(r), std::move(_succeed), std::move(_failed)));
}

Request HTTPManager::CreateAssetBundleCache(const std::string& _url, uint32_t _crc, const std::string& _hash) {
  engine::Log::Info("Create asset bundle cache->" + _url);
  std::string hash;
  // Lower-casing lets the same hash in either letter case name one cache entry. The cast to
  // unsigned char is needed because tolower is undefined for negative values.
  for (char c : _hash) hash.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  bool hex = hash.size() == 32 && hash.find_first_not_of("0123456789abcdef") == std::string::npos;
  if (!hex) hash = std::string(32, '0');
  // Takes the text after the last slash, then cuts at the question mark: "a/ui.bundle?v=3" becomes
  // "ui.bundle?v=3", then "ui.bundle". Without a slash rfind gives npos, and npos + 1 wraps to 0,
  // which keeps the whole text.
  std::string name = _url.substr(_url.rfind('/') + 1);
  name = name.substr(0, name.find('?'));
  Request r = WebRequest::Get(_url);
  r->SetDownloadHandler(engine::BundleCache::MakeDownloadHandler(name, hash, _crc));
  return r;
}

void HTTPManager::Post(const std::string& _url, const Pairs& _headers, std::vector<engine::net::MultipartSection> _form,
                       HTTPResult _cb) {
  Request r = WebRequest::Post(_url, std::move(_form));
  SetHeaders(*r, _headers);
  CoroutineController::Start(GetTask(std::move(r), std::move(_cb)));
}

// A HEAD request brings back headers without a body, so this learns about a file without
// transferring it.
void HTTPManager::TouchFile(const std::string& _url, HTTPResult _cb) {
  Request r = WebRequest::Head(_url);
  r->SetDownloadHandler(std::make_unique<engine::net::DownloadHandlerBuffer>());
  CoroutineController::Start(TouchFileTask(std::move(r), std::move(_cb)));
}

void HTTPManager::DownloadFile(const std::string& _url, const std::string& _fullName, HTTPResult _cb,
                               HTTPProgress _progress, int timeout) {
  Request r = WebRequest::Get(_url);
  r->SetDownloadHandler(std::make_unique<engine::net::DownloadHandlerFile>(_fullName));
  // With 0 or less the request keeps whatever timeout it was created with.
  if (timeout > 0) r->SetTimeout(timeout);
  CoroutineController::Start(DownloadFileTask(std::move(r), _url, _fullName, std::move(_cb), std::move(_progress)));
}

void HTTPManager::DownloadFileResumable(const std::string& _url, const std::string& _fullName,
                                        const std::string& validator, HTTPResult _cb, HTTPProgress _progress,
                                        int timeout) {
  auto handler = std::make_unique<engine::net::DownloadHandlerFile>(_fullName, true);
  // The handler supplies the partial file's path, so this has to come before it is moved into the
  // request. Deleting comes before sending, or old bytes of unknown origin would be there to
  // continue from.
  if (validator.empty()) FileHelper::SafeDeleteFile(handler->partialPath());
  Request r = WebRequest::Get(_url);
  r->SetDownloadHandler(std::move(handler));
  if (!validator.empty()) r->SetIfRange(validator);
  if (timeout > 0) r->SetTimeout(timeout);
  CoroutineController::Start(
      ResumableDownloadTask(std::move(r), _url, _fullName, std::move(_cb), std::move(_progress)));
}

void HTTPManager::UploadFile(const std::string& _url, std::string _strBuffer, const std::string& _fileName,
                             HTTPResult _cb, HTTPProgress _progress) {
  // The size must be read before the buffer is moved into the form, after which the string no
  // longer holds the content.
  const uint64_t length = _strBuffer.size();
  std::vector<engine::net::MultipartSection> form{{"file", std::move(_strBuffer), _fileName, "multipart/form-data"}};
  Request r = WebRequest::Post(_url, std::move(form));
  r->SetRequestHeader("User-Agent", "Vanu client");
  r->SetRequestHeader("Charset", "utf-8");
  r->SetRequestHeader("connection", "keep-alive");
  CoroutineController::Start(UploadFileTask(std::move(r), length, std::move(_cb), std::move(_progress)));
}

// When the data file is missing or cannot be read, it returns without a request and without a
// script event.
void HTTPManager::UploadLocalRrecord(const std::string& _url, const std::string& _fileName, const std::string& cmd) {
  const std::string file = engine::Application::DataFolder() + "/Data";
  if (!FileHelper::FileExists(file)) return;
  auto bytes = FileHelper::SafeReadAllBytes(file);
  if (!bytes) return;
  // cmd is captured by copy because the callback runs after this method has returned. The sink is
  // looked up at that moment, so one installed during the upload still gets the event.
  UploadFile(_url, std::string(bytes->begin(), bytes->end()), _fileName,
             [cmd](Request r) {
               if (scriptEvents()) scriptEvents()(cmd, std::move(r));
             },
             nullptr);
}

// The event is raised only for a successful transfer, since DownloadToMemoryTask drops the others;
// the upload's event comes for failures too.
void HTTPManager::DonloadLocalRrecord(const std::string& _url, const std::string&, const std::string& cmd) {
  CoroutineController::Start(DownloadToMemoryTask(WebRequest::Get(_url), [cmd](Request r) {
    if (scriptEvents()) scriptEvents()(cmd, std::move(r));
  }));
}

// Returns the request in each case; a failure is logged, and the caller tells it by the result.
// Wait blocks, so no frame runs on this thread meanwhile.
Request HTTPManager::SendHttpRequestSync(const std::string& _url, const std::string& _method, const Pairs& _form,
                                         int timeout) {
  Request r = _method == "GET" ? SendGet(_url, HEADERS(), _form) : SendPost(_url, HEADERS(), _form);
  r->SetTimeout(timeout);
  r->Send();
  r->Wait();
  if (Failed(*r)) engine::Log::Error(r->error());
  return r;
}

std::string HTTPManager::LoadStreamingTextAsset(const std::string& filePath) {
  // Text with a scheme separator goes through a web request, and a plain path is read directly.
  // Only an exception falls through to the direct read; a request that merely fails returns its
  // text. An unreadable file gives an empty string.
  if (filePath.find("://") != std::string::npos) {
    try {
      Request r = WebRequest::Get(filePath);
      r->Send();
      r->Wait();
      // A failed request still hands back what the server sent (an error page's body).
      if (Failed(*r)) engine::Log::Info(r->error());
      return r->text();
    } catch (const std::exception& e) {
      engine::Log::Info(e.what());  // the request path raised: read the file directly
    }
  }
  return FileHelper::SafeReadAllText(filePath).value_or("");
}

// Returned by reference so the script host can assign its handler. It is empty until then, and
// calling an empty std::function throws, so callers test it first.
std::function<void(const std::string&, Request)>& HTTPManager::scriptEvents() {
  static std::function<void(const std::string&, Request)> sink;
  return sink;
}

}  // namespace Common::Utils
