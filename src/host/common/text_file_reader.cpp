/*
 * Loads a file in one piece and turns its bytes into UTF-8 according to the byte-order mark at
 * their start. The reader gathers raw bytes and gives them to DecodeTextBytes, which picks a
 * converter by the mark. Both converters build their output through AppendUtf8, so replacement of
 * invalid code points happens in one place.
 */
#include "host/common/text_file_reader.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace Common::Utils {

namespace {

// Surrogates and values above 0x10FFFF become U+FFFD. Otherwise the value's size sets the byte
// count: 0x20AC is below 0x10000 and gives E2 82 AC.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Going through an unsigned byte keeps values from 0x80 up from turning negative in shifts and
// comparisons.
uint8_t Byte(const std::string& s, size_t i) { return static_cast<uint8_t>(s[i]); }

std::string FromUtf16(const std::string& b, size_t start, bool little) {
  std::string out;
  out.reserve(b.size());
  auto unit = [&](size_t i) -> uint32_t {
    return little ? (Byte(b, i) | (Byte(b, i + 1) << 8)) : ((Byte(b, i) << 8) | Byte(b, i + 1));
  };
  size_t i = start;
  // Needs two whole bytes per unit; an odd last byte is handled after the loop.
  while (i + 1 < b.size()) {
    uint32_t u = unit(i);
    i += 2;
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 1 < b.size()) {
        uint32_t lo = unit(i);
        if (lo >= 0xDC00 && lo <= 0xDFFF) {
          i += 2;
          // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
          AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
          continue;
        }
      }
      // Just the high surrogate is consumed here, so the unit after it is decoded on its own in
      // the next round.
      AppendUtf8(out, 0xFFFD);
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      AppendUtf8(out, 0xFFFD);
    } else {
      AppendUtf8(out, u);
    }
  }
  if (i < b.size()) AppendUtf8(out, 0xFFFD);  // a lone trailing byte
  return out;
}

std::string FromUtf32(const std::string& b, size_t start, bool little) {
  std::string out;
  out.reserve(b.size() / 2);
  size_t i = start;
  for (; i + 3 < b.size(); i += 4) {
    // The top byte is widened first, because shifting it by 24 as an int could reach the sign bit.
    uint32_t cp = little ? (Byte(b, i) | (Byte(b, i + 1) << 8) | (Byte(b, i + 2) << 16) | (uint32_t(Byte(b, i + 3)) << 24))
                         : ((uint32_t(Byte(b, i)) << 24) | (Byte(b, i + 1) << 16) | (Byte(b, i + 2) << 8) | Byte(b, i + 3));
    AppendUtf8(out, cp);
  }
  // One to three leftover bytes give a single U+FFFD.
  if (i < b.size()) AppendUtf8(out, 0xFFFD);
  return out;
}

bool StartsWith(const std::string& s, std::initializer_list<uint8_t> mark) {
  if (s.size() < mark.size()) return false;
  size_t i = 0;
  for (uint8_t m : mark) {
    if (Byte(s, i++) != m) return false;
  }
  return true;
}

}  // namespace

std::string DecodeTextBytes(std::string bytes) {
  if (StartsWith(bytes, {0xEF, 0xBB, 0xBF})) return bytes.substr(3);
  // Must come before the UTF-16 test, since FF FE is also the start of this mark.
  if (StartsWith(bytes, {0xFF, 0xFE, 0x00, 0x00})) return FromUtf32(bytes, 4, true);
  if (StartsWith(bytes, {0x00, 0x00, 0xFE, 0xFF})) return FromUtf32(bytes, 4, false);
  if (StartsWith(bytes, {0xFF, 0xFE})) return FromUtf16(bytes, 2, true);
  if (StartsWith(bytes, {0xFE, 0xFF})) return FromUtf16(bytes, 2, false);
  return bytes;
}

std::optional<std::string> ReadTextFileDetectingEncoding(const std::string& path) {
  std::error_code ec;
  // With an error code the query returns false instead of throwing, so a missing path or a
  // directory ends here.
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) throw std::runtime_error("cannot read " + path + ": " + std::strerror(errno));
  std::string bytes;
  char buf[1 << 16];
  size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, got);
  // fread returns 0 both at the end and on an error; the flag tells them apart and must be read
  // before fclose.
  bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) throw std::runtime_error("cannot read " + path);
  return DecodeTextBytes(std::move(bytes));
}

}  // namespace Common::Utils
