#include "engine/net/download_handler.h"

namespace engine::net {

namespace {
// A length announced by the peer is a hint, not a promise: reserve no more than this up front.
constexpr int64_t kMaxReserve = 64ll << 20;
}  // namespace

bool DownloadHandlerBuffer::Begin(const ResponseStart& start, std::string&) {
  data_.clear();
  if (start.contentLength > 0) {
    data_.reserve(static_cast<size_t>(start.contentLength < kMaxReserve ? start.contentLength : kMaxReserve));
  }
  return true;
}

bool DownloadHandlerBuffer::Write(const char* data, size_t size, std::string&) {
  data_.append(data, size);
  return true;
}

bool DownloadHandlerBuffer::Finish(bool, std::string&) { return true; }

}  // namespace engine::net
