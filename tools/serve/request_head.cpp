#include "serve/request_head.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace hearth::serve {

namespace {

bool NameIs(std::string_view name, std::string_view lower) {
  return name.size() == lower.size() &&
         std::equal(name.begin(), name.end(), lower.begin(),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

// Reads the body's framing from the head; false when a Content-Length asks for more than `most` bytes.
// A length that does not parse is left to the request parser, which refuses it.
bool ReadFraming(std::string_view head, uint64_t most, HeadScan& scan) {
  bool chunked = false, length = false, fits = true;  // chunked: the body's end is not known up front
  size_t at = head.find('\n');  // past the request line
  while (at != std::string_view::npos && at + 1 < head.size()) {
    size_t end = head.find('\n', at + 1);
    std::string_view line = head.substr(at + 1, end == std::string_view::npos ? std::string_view::npos : end - at - 1);
    at = end;
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view name = line.substr(0, colon);
    // A chunked body, or one the client sends only once told to continue, is read by the worker.
    if (NameIs(name, "transfer-encoding") || NameIs(name, "expect")) chunked = true;
    if (!NameIs(name, "content-length")) continue;
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    uint64_t n = 0;
    auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    if (ec == std::errc::result_out_of_range || (ec == std::errc() && n > most)) fits = false;
    if (ec == std::errc() && !length) {
      length = true;
      scan.bodyBytes = n;
    }
  }
  scan.lengthKnown = length && !chunked;
  return fits;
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
      if (!ReadFraming(buffer.substr(0, scan.headBytes), limits.maxBodyBytes, scan))
        return scan.state = HeadScan::State::BodyTooLarge;
      return scan.state = HeadScan::State::Complete;
    }
    if (scan.lines > limits.maxHeaders + 1) return scan.state = HeadScan::State::TooManyHeaders;  // + the request line
  }
  return scan.state;
}

}  // namespace hearth::serve
