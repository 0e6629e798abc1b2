#pragma once
// Byte ranges of HTTP: the "Range" request header a server reads and the "Content-Range" reply header a
// client checks before it appends to a partial file.
#include <cstdint>
#include <optional>
#include <string_view>

namespace engine::net {

// Inclusive byte positions, as HTTP writes them.
struct ByteRange {
  uint64_t first = 0;
  uint64_t last = 0;
  uint64_t length() const { return last - first + 1; }
};

struct RangeRequest {
  enum class Kind {
    Whole,          // no usable single range: answer with the whole resource
    Partial,        // answer 206 with `range`
    Unsatisfiable,  // answer 416
  };
  Kind kind = Kind::Whole;
  ByteRange range;
};

// Reads one "bytes=a-b", "bytes=a-" or "bytes=-n" against a resource of `size` bytes. Several ranges, other
// units and malformed text give Whole, which a server may always answer with.
RangeRequest ParseRangeHeader(std::string_view header, uint64_t size);

struct ContentRange {
  std::optional<ByteRange> range;  // absent in "bytes */N"
  std::optional<uint64_t> total;   // absent in "bytes a-b/*"
};

// Reads "bytes a-b/N", "bytes a-b/*" or "bytes */N"; nothing for anything else.
std::optional<ContentRange> ParseContentRange(std::string_view header);

}  // namespace engine::net
