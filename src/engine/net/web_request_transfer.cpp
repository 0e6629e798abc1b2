/*
 * Sets up a libcurl easy handle from the fields of a WebRequest and turns curl's final code into
 * the request's result. StartTransfer creates the Transfer and sets its options; while curl runs
 * the handle, the static callbacks feed header lines and body bytes to the request and draw PUT
 * data from it. OnTransferDone then reads the response code and passes result, code and error text
 * to Complete. Several options hold bare pointers into the request and its Transfer, so both must
 * stay in place until the handle is cleaned up.
 */
#include "engine/net/web_request_transfer.h"

#include <cstring>

#include "engine/core/format.h"
#include "engine/net/http_client.h"

namespace engine::net {

namespace {

constexpr long kMaxRedirects = 32;
constexpr long kBufferSize = 128 * 1024;

}  // namespace

// Curl takes plain C function pointers, so these static members recover the request from the user
// pointer set in StartTransfer.
struct TransferCallbacks {
  static size_t Header(char* data, size_t size, size_t count, void* user) {
    static_cast<WebRequest*>(user)->OnHeaderLine(std::string_view(data, size * count));
    // Curl treats a count other than the one it offered as a failure, so header lines are always
    // reported as consumed.
    return size * count;
  }
  static size_t Body(char* data, size_t size, size_t count, void* user) {
    // When OnBody refuses the data, returning 0 makes curl stop with CURLE_WRITE_ERROR, which
    // OnTransferDone pairs with handlerError_.
    return static_cast<WebRequest*>(user)->OnBody(data, size * count) ? size * count : 0;
  }
  static size_t Read(char* buffer, size_t size, size_t count, void* user) {
    auto* request = static_cast<WebRequest*>(user);
    auto& t = *request->transfer_;
    // Hands out the smaller of curl's buffer and what remains: with 100 bytes left and room for
    // 64, successive calls return 64, 36 and then 0, which ends the upload.
    size_t left = request->upload_.size() - t.uploadPosition;
    size_t n = size * count < left ? size * count : left;
    std::memcpy(buffer, request->upload_.data() + t.uploadPosition, n);
    t.uploadPosition += n;
    return n;
  }
};

bool WebRequest::StartTransfer(std::string& error, std::shared_ptr<const std::string> caBundle) {
  transfer_ = std::make_unique<Transfer>();
  Transfer& t = *transfer_;
  t.easy = curl_easy_init();
  if (!t.easy) {
    // Leaves no half-built Transfer behind, so transfer_ is null after this failure.
    transfer_.reset();
    error = "Cannot create a transfer";
    return false;
  }
  CURL* e = t.easy;
  curl_easy_setopt(e, CURLOPT_URL, url_.c_str());
  curl_easy_setopt(e, CURLOPT_PRIVATE, this);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
  // Keeps curl from using signals for timeouts, which would affect the whole process.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_BUFFERSIZE, kBufferSize);
  // Content may come from files of the package; a redirect never leads anywhere but the web.
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https,file");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  if (caBundle) {
    // Moved into the Transfer first because NOCOPY makes curl keep the pointer; the shared
    // reference holds the bytes for as long as the handle lives.
    t.caBundle = std::move(caBundle);
    curl_blob blob{const_cast<char*>(t.caBundle->data()), t.caBundle->size(), CURL_BLOB_NOCOPY};
    curl_easy_setopt(e, CURLOPT_CAINFO_BLOB, &blob);
  }
  // Whole seconds for the entire transfer; curl takes 0 as no limit.
  curl_easy_setopt(e, CURLOPT_TIMEOUT, static_cast<long>(timeout_));
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &TransferCallbacks::Header);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &TransferCallbacks::Body);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, this);

  if (method_ == "HEAD") {
    curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
  } else if (method_ == "POST") {
    if (!form_.empty()) {
      // Form sections take precedence over upload_ in a POST. Curl copies each section's name and
      // data into the part, but the mime tree itself must outlive the transfer.
      t.mime = curl_mime_init(e);
      for (const auto& section : form_) {
        curl_mimepart* part = curl_mime_addpart(t.mime);
        curl_mime_name(part, section.name.c_str());
        curl_mime_data(part, section.data.data(), section.data.size());
        if (!section.fileName.empty()) curl_mime_filename(part, section.fileName.c_str());
        if (!section.contentType.empty()) curl_mime_type(part, section.contentType.c_str());
      }
      curl_easy_setopt(e, CURLOPT_MIMEPOST, t.mime);
    } else {
      // The explicit size lets the body contain zero bytes. POSTFIELDS is not copied, so upload_
      // must not change while the transfer runs.
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(upload_.size()));
      curl_easy_setopt(e, CURLOPT_POSTFIELDS, upload_.data());
    }
  } else if (method_ == "PUT") {
    curl_easy_setopt(e, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(e, CURLOPT_READFUNCTION, &TransferCallbacks::Read);
    curl_easy_setopt(e, CURLOPT_READDATA, this);
    curl_easy_setopt(e, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(upload_.size()));
  } else {
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  }

  // An offset already set on the request wins; the handler is asked when it is 0.
  if (resumeOffset_ == 0 && handler_) resumeOffset_ = handler_->ResumeOffset();
  if (resumeOffset_ > 0) {
    // An open-ended range: offset 1000 gives "1000-", everything from byte 1000 on. If-Range asks
    // the server for the full content instead if its validator no longer matches.
    t.range = Format("{0}-", resumeOffset_);
    curl_easy_setopt(e, CURLOPT_RANGE, t.range.c_str());
    if (!ifRange_.empty()) t.headers = curl_slist_append(t.headers, ("If-Range: " + ifRange_).c_str());
  }

  bool expectSet = false;
  for (const auto& [name, value] : requestHeaders_) {
    if (EqualsNoCase(name, "Accept-Encoding")) {
      // Handed to curl so that it also decodes what it asked for.
      curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, value.c_str());
      decodes_ = true;
      maxDecoded_ = HttpClient::MaxDecodedSize();
      continue;
    }
    if (EqualsNoCase(name, "Expect")) expectSet = true;
    // Curl would drop a header written as "Name:" with nothing after it; "Name;" makes it send the
    // header with an empty value.
    std::string line = value.empty() ? name + ";" : name + ": " + value;
    t.headers = curl_slist_append(t.headers, line.c_str());
  }
  // No "Expect: 100-continue" round trip before a body unless the caller wants one.
  if (!expectSet) t.headers = curl_slist_append(t.headers, "Expect:");
  // Set after the last append, since the first append creates the list head. Curl keeps the
  // pointer, so the Transfer owns the list.
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);
  return true;
}

void WebRequest::OnTransferDone(int curlCode) {
  long code = 0;
  if (transfer_) curl_easy_getinfo(transfer_->easy, CURLINFO_RESPONSE_CODE, &code);
  auto result = WebRequestResult::Success;
  std::string error;
  auto c = static_cast<CURLcode>(curlCode);
  if (c == CURLE_OK) {
    // Curl counts an HTTP error reply as a completed transfer, so a 404 arrives as CURLE_OK and
    // becomes a ProtocolError here, with the status line or "HTTP 404" as text.
    if (code >= 400) {
      result = WebRequestResult::ProtocolError;
      error = headers_.statusLine().empty() ? Format("HTTP {0}", code) : headers_.statusLine();
    }
  } else {
    result = WebRequestResult::ConnectionError;
    // The most specific text wins: the handler's own error, the fixed timeout text, curl's detail
    // buffer, then its generic message for the code.
    if (c == CURLE_WRITE_ERROR && !handlerError_.empty()) {
      error = handlerError_;
    } else if (c == CURLE_OPERATION_TIMEDOUT) {
      error = "Request timeout";
    } else if (transfer_ && transfer_->errorBuffer[0] != '\0') {
      error = transfer_->errorBuffer;
    } else {
      error = curl_easy_strerror(c);
    }
  }
  // The code goes along on connection errors too: a body cut off after a 200 reports
  // ConnectionError with 200.
  Complete(result, code, std::move(error));
}

}  // namespace engine::net
