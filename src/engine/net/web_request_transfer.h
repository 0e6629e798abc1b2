#pragma once
// The curl side of a sent request: its easy handle and what the handle points into while it runs.
#include <curl/curl.h>

#include <memory>
#include <string>

#include "engine/net/web_request.h"

namespace engine::net {

struct WebRequest::Transfer {
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  curl_mime* mime = nullptr;
  std::shared_ptr<const std::string> caBundle;  // CAINFO_BLOB points into it
  std::string range;
  size_t uploadPosition = 0;
  char errorBuffer[CURL_ERROR_SIZE] = {};

  Transfer() = default;
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;
  ~Transfer() {
    if (easy) curl_easy_cleanup(easy);
    curl_mime_free(mime);
    curl_slist_free_all(headers);
  }
};

}  // namespace engine::net
