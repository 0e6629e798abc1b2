// Response header lines and byte-range headers come from the network: parse anything without crashing,
// and never yield a range outside the resource.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/net/byte_range.h"
#include "engine/net/response_headers.h"

// Feeds one input to three parsers: cut at line feeds into ResponseHeaders, then whole as a range
// request, then whole as a Content-Range reply. A range that breaks the rules aborts the process,
// which the fuzzer reports as a crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);

  engine::net::ResponseHeaders headers;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    // Each line keeps its line feed; the last piece has none and may be empty. "a\nb" gives "a\n"
    // and then "b".
    headers.AddLine(text.substr(start, end - start + (end < text.size() ? 1 : 0)));
    start = end + 1;
  }
  (void)headers.Get("Content-Length");
  (void)headers.Get("content-range");
  (void)headers.All();

  // The first byte picks the size, from 0 to 255 * 977 = 249135, so an empty resource is tried as
  // well.
  uint64_t resource = size == 0 ? 0 : static_cast<uint64_t>(data[0]) * 977;
  auto request = engine::net::ParseRangeHeader(text, resource);
  if (request.kind == engine::net::RangeRequest::Kind::Partial) {
    if (request.range.first > request.range.last || request.range.last >= resource) std::abort();
  }
  if (auto reply = engine::net::ParseContentRange(text)) {
    if (!reply->range && !reply->total) std::abort();
    if (reply->range && reply->range->first > reply->range->last) std::abort();
    if (reply->range && reply->total && reply->range->last >= *reply->total) std::abort();
  }
  return 0;
}
