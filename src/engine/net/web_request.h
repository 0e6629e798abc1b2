#pragma once
// One HTTP request of the engine: built by a factory, configured, sent, then watched until done. Transfers
// run inside HttpClient::Pump on the main thread, once per frame; the completion callback runs there too.
// A sent request stays alive until it is done, even when its creator lets go of it.
//
// Awaitable: a task polls IsDone() each frame.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/net/download_handler.h"
#include "engine/net/response_headers.h"

namespace engine::net {

class HttpClient;

enum class WebRequestResult : int {
  InProgress = 0,
  Success = 1,
  ConnectionError = 2,  // no usable response: refused, timed out, aborted, cut short, file not writable
  ProtocolError = 3,    // the server answered with a status of 400 or above
};

// One section of a multipart form body.
struct MultipartSection {
  std::string name;
  std::string data;
  std::string fileName;     // empty: a plain field; otherwise a file section
  std::string contentType;  // empty: text/plain for fields, application/octet-stream for files
};

class WebRequest : public std::enable_shared_from_this<WebRequest> {
  struct Token {};

 public:
  using Completed = std::function<void(WebRequest&)>;

  static std::shared_ptr<WebRequest> Get(std::string url);
  static std::shared_ptr<WebRequest> Head(std::string url);
  static std::shared_ptr<WebRequest> Post(std::string url, std::string body,
                                          std::string contentType = "application/x-www-form-urlencoded");
  static std::shared_ptr<WebRequest> Post(std::string url, std::vector<MultipartSection> form);
  static std::shared_ptr<WebRequest> Put(std::string url, std::string body);

  WebRequest(Token, std::string method, std::string url);
  ~WebRequest();
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;

  const std::string& url() const { return url_; }
  const std::string& method() const { return method_; }

  // Set-up, before Send. A header name or value with a line break or NUL is refused (false).
  bool SetRequestHeader(std::string_view name, std::string_view value);
  std::optional<std::string> GetRequestHeader(std::string_view name) const;
  // Whole seconds for the whole request, connection included; 0 means no time-out.
  void SetTimeout(int seconds);
  int timeout() const { return timeout_; }
  void SetUploadData(std::string bytes);
  const std::string& uploadData() const { return upload_; }
  void SetMultipartForm(std::vector<MultipartSection> form);
  const std::vector<MultipartSection>& multipartForm() const { return form_; }
  // GET, POST and PUT start with a memory buffer, HEAD with none; a null handler drops the body.
  void SetDownloadHandler(std::unique_ptr<DownloadHandler> handler);
  DownloadHandler* downloadHandler() const { return handler_.get(); }
  // Ask for the bytes from `offset` on ("Range: bytes=N-"); a resumable file handler sets it itself.
  void SetResumeOffset(uint64_t offset);
  uint64_t resumeOffset() const { return resumeOffset_; }
  // An ETag or Last-Modified date: the server sends the range only while the resource still matches it,
  // and the whole resource otherwise.
  void SetIfRange(std::string validator);
  const std::string& ifRange() const { return ifRange_; }
  void SetCompleted(Completed callback) { completed_ = std::move(callback); }

  // Starts the transfer. A request is sent once; a second Send is ignored with a warning.
  void Send();
  // Stops the transfer; the request is done with a connection error "Request aborted".
  void Abort();
  bool IsDone() const { return done_; }
  bool isSent() const { return sent_; }
  // Pumps the client until this request is done. Other requests progress and complete meanwhile.
  void Wait();

  long responseCode() const { return responseCode_; }
  WebRequestResult result() const { return result_; }
  const std::string& error() const { return error_; }
  std::optional<std::string> GetResponseHeader(std::string_view name) const { return headers_.Get(name); }
  std::map<std::string, std::string> GetResponseHeaders() const { return headers_.All(); }

  // The body kept by a memory handler (empty for other handlers).
  const std::string& text() const;
  const std::string& bytes() const { return text(); }

  // Fractions 0..1: 0 while the total is unknown, 1 once the request has succeeded.
  float downloadProgress() const;
  float uploadProgress() const;
  uint64_t downloadedBytes() const { return downloaded_; }
  uint64_t uploadedBytes() const;
  // Body bytes the response announced ("Content-Length"); 0 while unknown.
  uint64_t expectedDownloadBytes() const;
  uint64_t uploadTotal() const;

 private:
  friend class HttpClient;
  friend struct TransferCallbacks;

  struct Transfer;
  bool StartTransfer(std::string& error, std::shared_ptr<const std::string> caBundle);  // builds the curl handle
  void OnTransferDone(int curlCode);
  void OnHeaderLine(std::string_view line);
  bool OnBody(const char* data, size_t size);
  void Complete(WebRequestResult result, long code, std::string error);
  void RunCompleted();
  bool EnsureBegun();

  std::string method_;
  std::string url_;
  std::vector<std::pair<std::string, std::string>> requestHeaders_;
  int timeout_ = 0;
  std::string upload_;
  std::vector<MultipartSection> form_;
  std::unique_ptr<DownloadHandler> handler_;
  uint64_t resumeOffset_ = 0;
  std::string ifRange_;
  Completed completed_;

  bool sent_ = false;
  bool done_ = false;
  bool begun_ = false;
  WebRequestResult result_ = WebRequestResult::InProgress;
  long responseCode_ = 0;
  std::string error_;
  std::string handlerError_;
  ResponseHeaders headers_;
  uint64_t downloaded_ = 0;
  bool decodes_ = false;     // curl decodes a content encoding it asked for
  uint64_t maxDecoded_ = 0;  // the decoded body's limit then
  uint64_t uploaded_ = 0;
  int64_t expectedDownload_ = -1;
  int64_t uploadTotal_ = -1;
  std::unique_ptr<Transfer> transfer_;  // the curl side, alive while sent and not done
};

}  // namespace engine::net
