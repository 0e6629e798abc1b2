/*
 * Drives the transfers of one shared client through a single curl multi handle. Start has the
 * request build its easy handle, adds it to the multi and stores a shared pointer in active_,
 * which keeps the request alive while it runs. PumpOnce lets curl advance, moves finished requests
 * from active_ to ready_ and runs their completions. Requests that fail to start or are aborted
 * reach ready_ through QueueCompletion, so their callbacks also run from a pump, not inside Send
 * or Abort.
 */
#include "engine/net/http_client.h"

#include <curl/curl.h>

#include <fstream>
#include <iterator>

#include "engine/core/log.h"
#include "engine/net/web_request.h"
#include "engine/net/web_request_transfer.h"

namespace engine::net {

namespace {

bool ReadWholeFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// The bundle curl trusts by default; a CA blob replaces it, so the blob carries it along.
std::string SystemCaFile() {
  std::string path;
  if (CURL* e = curl_easy_init()) {
    char* p = nullptr;
    if (curl_easy_getinfo(e, CURLINFO_CAINFO, &p) == CURLE_OK && p) path = p;
    curl_easy_cleanup(e);
  }
  return path;
}

}  // namespace

HttpClient::HttpClient() {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  multi_ = curl_multi_init();
  active_.reserve(16);
  ready_.reserve(16);
}

HttpClient::~HttpClient() {
  // Shutdown with transfers running: leave no temporary files behind.
  for (auto& request : active_) {
    // Detach first: Complete resets transfer_, and the easy handle is reached through it.
    // Callbacks are not run during shutdown, since ready_ is only cleared.
    if (request->transfer_) curl_multi_remove_handle(multi_, request->transfer_->easy);
    request->Complete(WebRequestResult::ConnectionError, request->responseCode_, "Request aborted");
  }
  active_.clear();
  ready_.clear();
  curl_multi_cleanup(multi_);
  curl_global_cleanup();
}

HttpClient& HttpClient::Instance() {
  static HttpClient client;
  return client;
}

void HttpClient::Pump() { Instance().PumpOnce(); }

size_t HttpClient::ActiveCount() { return Instance().active_.size(); }

void HttpClient::WaitForActivity(int timeoutMs) {
  auto& c = Instance();
  // With nothing active there is nothing to wait for, and a queued completion is already due, so
  // sleeping would only delay it.
  if (c.active_.empty() || !c.ready_.empty()) return;
  curl_multi_poll(c.multi_, nullptr, 0, timeoutMs, nullptr);
}

void HttpClient::SetExtraCaFile(const std::string& path) {
  auto& c = Instance();
  c.extraCaFile_ = path;
  c.caBundle_.reset();
  if (path.empty()) return;
  std::string extra;
  if (!ReadWholeFile(path, extra) || extra.empty()) {
    Log::ErrorFormat("Cannot read the extra CA file {0}; HTTPS trusts the system store only", path);
    return;
  }
  std::string bundle;
  std::string system = SystemCaFile();
  if (!system.empty() && !ReadWholeFile(system, bundle)) bundle.clear();
  // Without the line break, the last END line of the system bundle would run into the first BEGIN
  // line of the extra file.
  if (!bundle.empty() && bundle.back() != '\n') bundle.push_back('\n');
  bundle += extra;
  // A new string replaces the old one instead of changing it, so whoever still shares the earlier
  // bundle keeps its text intact.
  c.caBundle_ = std::make_shared<const std::string>(std::move(bundle));
}

const std::string& HttpClient::ExtraCaFile() { return Instance().extraCaFile_; }

void HttpClient::SetMaxDecodedSize(uint64_t bytes) { Instance().maxDecoded_ = bytes; }
uint64_t HttpClient::MaxDecodedSize() { return Instance().maxDecoded_; }

bool HttpClient::Start(const std::shared_ptr<WebRequest>& request, std::string& error) {
  if (!multi_) {
    error = "HTTP client unavailable";
    return false;
  }
  if (!request->StartTransfer(error, caBundle_)) return false;
  CURLMcode rc = curl_multi_add_handle(multi_, request->transfer_->easy);
  if (rc != CURLM_OK) {
    // Leaves the request without a transfer, so the Complete that Send calls next does not query
    // curl for figures.
    request->transfer_.reset();
    error = curl_multi_strerror(rc);
    return false;
  }
  active_.push_back(request);
  return true;
}

void HttpClient::Stop(WebRequest& request) {
  if (request.transfer_) curl_multi_remove_handle(multi_, request.transfer_->easy);
  for (size_t i = 0; i < active_.size(); ++i) {
    if (active_[i].get() == &request) {
      // The last entry fills the gap, so removal is cheap but active_ keeps no particular order.
      active_[i] = std::move(active_.back());
      active_.pop_back();
      break;
    }
  }
}

void HttpClient::QueueCompletion(std::shared_ptr<WebRequest> request) { ready_.push_back(std::move(request)); }

void HttpClient::PumpOnce() {
  if (active_.empty() && ready_.empty()) return;
  if (!active_.empty()) {
    int running = 0;
    curl_multi_perform(multi_, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      CURL* easy = msg->easy_handle;
      CURLcode code = msg->data.result;  // read before the handle leaves the multi
      curl_multi_remove_handle(multi_, easy);
      for (size_t i = 0; i < active_.size(); ++i) {
        // curl reports only the easy handle, so the owning request is found by comparing handles.
        if (!active_[i]->transfer_ || active_[i]->transfer_->easy != easy) continue;
        std::shared_ptr<WebRequest> request = std::move(active_[i]);
        active_[i] = std::move(active_.back());
        active_.pop_back();
        request->OnTransferDone(code);
        ready_.push_back(std::move(request));
        break;
      }
    }
  }
  if (ready_.empty()) return;
  // Callbacks may send, abort or even wait on requests: run them from a batch of their own.
  std::vector<std::shared_ptr<WebRequest>> batch;
  // Callbacks can add to ready_, which would invalidate a loop running over it directly.
  batch.swap(ready_);
  for (auto& request : batch) request->RunCompleted();
  // Completions queued by the callbacks stay in ready_ for the next pump; the emptied batch is
  // swapped back only when there are none.
  if (ready_.empty()) {
    batch.clear();
    ready_.swap(batch);  // keep the capacity
  }
}

}  // namespace engine::net
