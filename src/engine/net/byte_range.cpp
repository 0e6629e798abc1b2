/*
 * Parses the two HTTP range headers by narrowing views of the caller's text, with digits converted
 * by Number. ParseRangeHeader answers Whole for what it cannot use and keeps Unsatisfiable for
 * well-formed requests that select no byte, while ParseContentRange returns nothing unless the
 * whole text fits. Ranges that come out are inclusive, with last never below first.
 */
#include "engine/net/byte_range.h"

#include <charconv>

namespace engine::net {

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A decimal number filling the whole text; nothing on signs, spaces, overflow or an empty text.
std::optional<uint64_t> Number(std::string_view s) {
  if (s.empty() || s.front() < '0' || s.front() > '9') return std::nullopt;
  uint64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // "12x" stops before the end of the text, and a value above 2^64 - 1 sets ec.
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// The prefix must be in lower case, since only s is folded.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

RangeRequest ParseRangeHeader(std::string_view header, uint64_t size) {
  RangeRequest whole;
  header = Trim(header);
  if (!StartsWithNoCase(header, "bytes=")) return whole;
  std::string_view spec = Trim(header.substr(6));
  if (spec.find(',') != std::string_view::npos) return whole;
  size_t dash = spec.find('-');
  if (dash == std::string_view::npos) return whole;
  std::string_view a = Trim(spec.substr(0, dash));
  std::string_view b = Trim(spec.substr(dash + 1));

  RangeRequest out;
  if (a.empty()) {  // suffix: the last n bytes
    auto n = Number(b);
    // "bytes=-" also ends here, as it has no digits on either side.
    if (!n) return whole;
    // An empty resource has to be caught here, or size - 1 below would wrap around.
    if (*n == 0 || size == 0) {
      out.kind = RangeRequest::Kind::Unsatisfiable;
      return out;
    }
    // With size 1000, "bytes=-200" gives 800-999 and "bytes=-5000" gives 0-999. The cap keeps size
    // - count from wrapping.
    uint64_t count = *n < size ? *n : size;
    out.kind = RangeRequest::Kind::Partial;
    out.range = {size - count, size - 1};
    return out;
  }
  auto first = Number(a);
  if (!first) return whole;
  std::optional<uint64_t> last;
  if (!b.empty()) {
    last = Number(b);
    if (!last || *last < *first) return whole;  // invalid syntax: ignored, as HTTP asks
  }
  // Tested after the syntax: with size 100, "bytes=200-150" is Whole but "bytes=200-" is
  // Unsatisfiable. Beyond this test size is at least 1.
  if (*first >= size) {
    out.kind = RangeRequest::Kind::Unsatisfiable;
    return out;
  }
  out.kind = RangeRequest::Kind::Partial;
  // With size 1000, "bytes=900-" and "bytes=900-2000" both become 900-999.
  out.range = {*first, (!last || *last >= size) ? size - 1 : *last};
  return out;
}

std::optional<ContentRange> ParseContentRange(std::string_view header) {
  header = Trim(header);
  if (!StartsWithNoCase(header, "bytes ")) return std::nullopt;
  std::string_view spec = Trim(header.substr(6));
  size_t slash = spec.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  std::string_view rangePart = Trim(spec.substr(0, slash));
  std::string_view totalPart = Trim(spec.substr(slash + 1));

  ContentRange out;
  if (totalPart != "*") {
    out.total = Number(totalPart);
    if (!out.total) return std::nullopt;
  }
  if (rangePart == "*") {
    if (!out.total) return std::nullopt;  // "*/*" says nothing
    return out;
  }
  size_t dash = rangePart.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  // The parts are not trimmed here, so "bytes 0 - 9/10" is refused.
  auto first = Number(rangePart.substr(0, dash));
  auto last = Number(rangePart.substr(dash + 1));
  if (!first || !last || *last < *first) return std::nullopt;
  // Positions count from 0, so a total of 1000 allows a last of 999 at most.
  if (out.total && *last >= *out.total) return std::nullopt;
  out.range = ByteRange{*first, *last};
  return out;
}

}  // namespace engine::net
