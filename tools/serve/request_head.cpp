#include "serve/request_head.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace hearth::serve {

namespace {

bool IsContentLength(std::string_view name) {
  constexpr std::string_view kName = "content-length";
  return name.size() == kName.size() &&
         std::equal(name.begin(), name.end(), kName.begin(),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

// True when a Content-Length header asks for more than `most` bytes (one that does not parse is left to
// the request parser, which refuses it).
bool BodyTooLarge(std::string_view head, uint64_t most) {
  size_t at = head.find('\n');  // past the request line
  while (at != std::string_view::npos && at + 1 < head.size()) {
    size_t end = head.find('\n', at + 1);
    std::string_view line = head.substr(at + 1, end == std::string_view::npos ? std::string_view::npos : end - at - 1);
    at = end;
    size_t colon = line.find(':');
    if (colon == std::string_view::npos || !IsContentLength(line.substr(0, colon))) continue;
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    uint64_t length = 0;
    auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), length);
    if (ec == std::errc::result_out_of_range) return true;
    if (ec == std::errc() && length > most) return true;
  }
  return false;
}

}  // namespace

HeadScan::State ScanHead(std::string_view buffer, const HeadLimits& limits, HeadScan& scan) {
  if (scan.state != HeadScan::State::Incomplete) return scan.state;
  for (; scan.scanned < buffer.size(); ++scan.scanned) {
    const size_t i = scan.scanned;
    if (i >= limits.maxHeadBytes) return scan.state = HeadScan::State::HeadTooLarge;
    if (buffer[i] != '\n') continue;
    ++scan.lines;
    if (i >= 3 && buffer.substr(i - 3, 4) == "\r\n\r\n") {
      scan.headBytes = i + 1;
      ++scan.scanned;
      if (BodyTooLarge(buffer.substr(0, scan.headBytes), limits.maxBodyBytes))
        return scan.state = HeadScan::State::BodyTooLarge;
      return scan.state = HeadScan::State::Complete;
    }
    if (scan.lines > limits.maxHeaders + 1) return scan.state = HeadScan::State::TooManyHeaders;  // + the request line
  }
  return scan.state;
}

}  // namespace hearth::serve
