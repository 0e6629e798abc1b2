/*
 * Carries a request from set-up to completion and feeds the response to its download handler. The
 * set-up calls here are refused once sent_ is set; Send then starts the transfer through the
 * client. Header lines collect in headers_, and the handler is begun only at the first body bytes
 * or at a successful end, when the headers are there to judge by. Complete saves curl's figures,
 * finishes the handler and sets done_, and RunCompleted calls the callback later, from the pump.
 */
#include "engine/net/web_request.h"

#include <curl/curl.h>

#include <exception>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/net/http_client.h"
#include "engine/net/web_request_transfer.h"

namespace engine::net {

namespace {

// A line break would end the header and start another one, and a NUL would cut the text short
// where it is read as a C string.
bool SafeHeaderText(std::string_view s) {
  for (char c : s) {
    if (c == '\r' || c == '\n' || c == '\0') return false;
  }
  return true;
}

bool ValidHeaderName(std::string_view name) {
  if (name.empty()) return false;
  // Bytes above 127 are refused whether char is signed or not: as negative values they fall under
  // the first test, as positive ones under the second.
  for (char c : name) {
    // Token characters only: a colon or a space would let a name smuggle in a value.
    if (c <= ' ' || c >= 127 || c == ':' || c == '(' || c == ')' || c == ',' || c == ';' || c == '<' ||
        c == '>' || c == '@' || c == '[' || c == ']' || c == '\\' || c == '"' || c == '/' || c == '?' ||
        c == '=' || c == '{' || c == '}')
      return false;
  }
  return true;
}

const std::string& EmptyText() {
  // Static because text() returns a reference, which must outlive the call.
  static const std::string empty;
  return empty;
}

}  // namespace

// make_shared needs a public constructor; the Token parameter marks it as meant for the factories.
// They create shared ownership, which shared_from_this in Send and Abort depends on.
WebRequest::WebRequest(Token, std::string method, std::string url)
    : method_(std::move(method)), url_(std::move(url)) {}

WebRequest::~WebRequest() = default;

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
  auto r = std::make_shared<WebRequest>(Token{}, "GET", std::move(url));
  r->handler_ = std::make_unique<DownloadHandlerBuffer>();
  return r;
}

std::shared_ptr<WebRequest> WebRequest::Head(std::string url) {
  return std::make_shared<WebRequest>(Token{}, "HEAD", std::move(url));
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, std::string body, std::string contentType) {
  auto r = std::make_shared<WebRequest>(Token{}, "POST", std::move(url));
  r->handler_ = std::make_unique<DownloadHandlerBuffer>();
  r->upload_ = std::move(body);
  if (!contentType.empty()) r->SetRequestHeader("Content-Type", contentType);
  return r;
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, std::vector<MultipartSection> form) {
  auto r = std::make_shared<WebRequest>(Token{}, "POST", std::move(url));
  r->handler_ = std::make_unique<DownloadHandlerBuffer>();
  r->form_ = std::move(form);
  return r;
}

std::shared_ptr<WebRequest> WebRequest::Put(std::string url, std::string body) {
  auto r = std::make_shared<WebRequest>(Token{}, "PUT", std::move(url));
  r->handler_ = std::make_unique<DownloadHandlerBuffer>();
  r->upload_ = std::move(body);
  return r;
}

namespace {
// Hands the flag back so that a setter can warn and return in one line.
bool RefuseAfterSend(bool sent, std::string_view what, const std::string& url) {
  if (sent) Log::WarningFormat("WebRequest {0} ignored: {1} was already sent", what, url);
  return sent;
}
}  // namespace

bool WebRequest::SetRequestHeader(std::string_view name, std::string_view value) {
  if (RefuseAfterSend(sent_, "SetRequestHeader", url_)) return false;
  if (!ValidHeaderName(name) || !SafeHeaderText(value)) {
    Log::ErrorFormat("WebRequest header refused for {0}: invalid name or value", url_);
    return false;
  }
  // Setting "content-type" after "Content-Type" replaces the value and keeps the first spelling,
  // so a name is stored once.
  for (auto& [key, v] : requestHeaders_) {
    if (EqualsNoCase(key, name)) {
      v.assign(value);
      return true;
    }
  }
  requestHeaders_.emplace_back(std::string(name), std::string(value));
  return true;
}

std::optional<std::string> WebRequest::GetRequestHeader(std::string_view name) const {
  for (const auto& [key, v] : requestHeaders_) {
    if (EqualsNoCase(key, name)) return v;
  }
  return std::nullopt;
}

void WebRequest::SetTimeout(int seconds) {
  if (RefuseAfterSend(sent_, "SetTimeout", url_)) return;
  // Negative values become 0, which means no time-out.
  timeout_ = seconds > 0 ? seconds : 0;
}

void WebRequest::SetUploadData(std::string bytes) {
  if (RefuseAfterSend(sent_, "SetUploadData", url_)) return;
  upload_ = std::move(bytes);
}

void WebRequest::SetMultipartForm(std::vector<MultipartSection> form) {
  if (RefuseAfterSend(sent_, "SetMultipartForm", url_)) return;
  form_ = std::move(form);
}

void WebRequest::SetDownloadHandler(std::unique_ptr<DownloadHandler> handler) {
  if (RefuseAfterSend(sent_, "SetDownloadHandler", url_)) return;
  handler_ = std::move(handler);
}

void WebRequest::SetResumeOffset(uint64_t offset) {
  if (RefuseAfterSend(sent_, "SetResumeOffset", url_)) return;
  resumeOffset_ = offset;
}

void WebRequest::SetIfRange(std::string validator) {
  if (RefuseAfterSend(sent_, "SetIfRange", url_)) return;
  // Held to the same rule as header values; a refused validator leaves the earlier one in place.
  if (!SafeHeaderText(validator)) {
    Log::ErrorFormat("WebRequest header refused for {0}: invalid name or value", url_);
    return;
  }
  ifRange_ = std::move(validator);
}

void WebRequest::Send() {
  if (RefuseAfterSend(sent_, "Send", url_)) return;
  sent_ = true;
  auto& client = HttpClient::Instance();
  std::string error;
  if (!client.Start(shared_from_this(), error)) {
    // A failed start makes the request done before Send returns, but its callback still waits for
    // the next pump.
    Complete(WebRequestResult::ConnectionError, 0, std::move(error));
    client.QueueCompletion(shared_from_this());
  }
}

void WebRequest::Abort() {
  // A request that is done is left alone, so its result stays and its callback is not queued
  // twice.
  if (done_) return;
  auto& client = HttpClient::Instance();
  // Stop needs the easy handle, so it must run before Complete resets transfer_.
  if (transfer_) client.Stop(*this);
  // Also covers a request that was never sent: a later Send is then ignored.
  sent_ = true;
  Complete(WebRequestResult::ConnectionError, responseCode_, "Request aborted");
  client.QueueCompletion(shared_from_this());
}

void WebRequest::Wait() {
  // An unsent request would never become done, and the loop below would not end.
  if (!sent_) {
    Log::WarningFormat("WebRequest Wait ignored: {0} was not sent", url_);
    return;
  }
  while (!done_) {
    HttpClient::Pump();
    // Checked again because the pump may just have finished this request; otherwise the sleep
    // lasts at most 20 ms before the next pump.
    if (!done_) HttpClient::WaitForActivity(20);
  }
}

const std::string& WebRequest::text() const {
  if (handler_) {
    if (const std::string* m = handler_->memory()) return *m;
  }
  return EmptyText();
}

uint64_t WebRequest::expectedDownloadBytes() const {
  // The saved figure serves once the transfer is gone; while it lives, curl's current one replaces
  // it. Unknown is -1 and comes out as 0.
  int64_t v = expectedDownload_;
  if (transfer_) {
    curl_off_t len = -1;
    if (curl_easy_getinfo(transfer_->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &len) == CURLE_OK) v = len;
  }
  return v > 0 ? static_cast<uint64_t>(v) : 0;
}

uint64_t WebRequest::uploadedBytes() const {
  if (transfer_) {
    curl_off_t n = 0;
    if (curl_easy_getinfo(transfer_->easy, CURLINFO_SIZE_UPLOAD_T, &n) == CURLE_OK && n > 0)
      return static_cast<uint64_t>(n);
    return 0;
  }
  return uploaded_;
}

uint64_t WebRequest::uploadTotal() const {
  int64_t v = uploadTotal_;
  if (transfer_) {
    curl_off_t len = -1;
    if (curl_easy_getinfo(transfer_->easy, CURLINFO_CONTENT_LENGTH_UPLOAD_T, &len) == CURLE_OK) v = len;
  }
  // Falls back to the body size when curl has no positive figure. A form is left out, since its
  // encoded size also includes boundaries and section headers.
  if (v <= 0 && form_.empty()) v = static_cast<int64_t>(upload_.size());
  return v > 0 ? static_cast<uint64_t>(v) : 0;
}

float WebRequest::downloadProgress() const {
  if (done_ && result_ == WebRequestResult::Success) return 1.0f;
  uint64_t total = expectedDownloadBytes();
  if (total == 0) return 0.0f;
  double f = static_cast<double>(downloaded_) / static_cast<double>(total);
  // Capped because downloaded_ counts decoded bytes: 4000 bytes decoded from an announced 1000
  // would give 4.0.
  return static_cast<float>(f < 1.0 ? f : 1.0);
}

float WebRequest::uploadProgress() const {
  if (done_ && result_ == WebRequestResult::Success) return 1.0f;
  uint64_t total = uploadTotal();
  if (total == 0) return 0.0f;
  double f = static_cast<double>(uploadedBytes()) / static_cast<double>(total);
  return static_cast<float>(f < 1.0 ? f : 1.0);
}

// Calls the handler's Begin at most once, as begun_ is set before the call. OnBody triggers it
// with the first bytes, and Complete does so for a successful response without a body, so an empty
// file is still created by a file handler.
bool WebRequest::EnsureBegun() {
  if (begun_) return true;
  begun_ = true;
  if (!handler_) return true;
  ResponseStart start;
  start.headers = &headers_;
  start.requestedOffset = resumeOffset_;
  if (transfer_) {
    curl_easy_getinfo(transfer_->easy, CURLINFO_RESPONSE_CODE, &start.status);
    curl_off_t len = -1;
    if (curl_easy_getinfo(transfer_->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &len) == CURLE_OK)
      start.contentLength = len;
  } else {
    start.status = responseCode_;
    start.contentLength = expectedDownload_;
  }
  return handler_->Begin(start, handlerError_);
}

void WebRequest::OnHeaderLine(std::string_view line) { headers_.AddLine(line); }

bool WebRequest::OnBody(const char* data, size_t size) {
  if (!EnsureBegun()) return false;
  // Tested before the bytes are counted or written: at 90 of a limit of 100, a chunk of 10 passes
  // and one of 11 fails the transfer. Bodies without a Content-Encoding header are not limited
  // here.
  if (decodes_ && downloaded_ + size > maxDecoded_ && headers_.Get("Content-Encoding")) {
    // A small compressed reply must not become a body of gigabytes.
    handlerError_ = Format("The decoded body of {0} exceeds the limit of {1} bytes", url_, maxDecoded_);
    return false;
  }
  downloaded_ += size;
  if (!handler_) return true;
  return handler_->Write(data, size, handlerError_);
}

void WebRequest::Complete(WebRequestResult result, long code, std::string error) {
  // These figures are gone once transfer_ is reset below, so they are copied for the progress
  // getters first.
  if (transfer_) {
    curl_off_t n = 0;
    if (curl_easy_getinfo(transfer_->easy, CURLINFO_SIZE_UPLOAD_T, &n) == CURLE_OK && n > 0)
      uploaded_ = static_cast<uint64_t>(n);
    curl_off_t len = -1;
    if (curl_easy_getinfo(transfer_->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &len) == CURLE_OK)
      expectedDownload_ = len;
    if (curl_easy_getinfo(transfer_->easy, CURLINFO_CONTENT_LENGTH_UPLOAD_T, &len) == CURLE_OK)
      uploadTotal_ = len;
  }
  responseCode_ = code;
  bool ok = result == WebRequestResult::Success;
  // A handler that cannot begin, for example because its file cannot be opened, turns a success
  // into a connection error.
  if (ok && !EnsureBegun()) {
    ok = false;
    result = WebRequestResult::ConnectionError;
    error = handlerError_;
  }
  if (handler_) {
    std::string finishError;
    // Finish runs for failed requests too, so the handler can clean up, but its error counts only
    // if the request had succeeded; otherwise the first error stays.
    if (!handler_->Finish(ok, finishError) && ok) {
      result = WebRequestResult::ConnectionError;
      error = std::move(finishError);
    }
  }
  transfer_.reset();
  result_ = result;
  error_ = std::move(error);
  // Set last, after the result and error that a caller reads once IsDone is true.
  done_ = true;
}

void WebRequest::RunCompleted() {
  Completed callback = std::move(completed_);
  completed_ = nullptr;  // a callback holding its own request must not keep it alive
  if (!callback) return;
  // An exception stops here, so the other completions of the same batch still run.
  try {
    callback(*this);
  } catch (const std::exception& e) {
    Log::Exception(Format("WebRequest callback for {0} threw: {1}", url_, e.what()));
  } catch (...) {
    Log::Exception(Format("WebRequest callback for {0} threw", url_));
  }
}

}  // namespace engine::net
