#pragma once
// Reading a request's head (request line and headers) as its bytes arrive, within the server's limits,
// so that the server hands a connection to a worker only once there is a whole request to answer.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace hearth::serve {

struct HeadLimits {
  uint64_t maxHeadBytes;  // request line and headers, line breaks included
  uint64_t maxHeaders;
  uint64_t maxBodyBytes;  // a larger Content-Length is refused before the body is read
};

struct HeadScan {
  enum class State { Incomplete, Complete, HeadTooLarge, TooManyHeaders, BodyTooLarge };
  State state = State::Incomplete;
  size_t scanned = 0;    // bytes looked at; each byte is looked at once however the head trickles in
  size_t lines = 0;      // line breaks among them
  size_t headBytes = 0;  // once Complete: where the body starts
  // Once Complete: the announced body, when its length is known up front (no chunked framing, no
  // Expect: 100-continue).
  bool lengthKnown = false;
  uint64_t bodyBytes = 0;
};

// Looks at the bytes of `buffer` not yet scanned (the buffer only grows between calls, until the scan
// is reset for the next request) and returns the new state.
HeadScan::State ScanHead(std::string_view buffer, const HeadLimits& limits, HeadScan& scan);

}  // namespace hearth::serve
