#include "host/common/lua_table_text_strip.h"

#include "host/common/white_space.h"

#include <array>
#include <cstring>

namespace Common::Utils {

namespace {

constexpr size_t npos = std::string_view::npos;

// 0: kept, 1: whitespace (dropped), 2: '-' (a comment may start), 3: the first byte of a UTF-8
// sequence that may be white space.
constexpr std::array<unsigned char, 256> MakeClasses() {
  std::array<unsigned char, 256> a{};
  for (unsigned char c : {' ', '\n', '\r', '\t', '\v', '\f'}) a[c] = 1;
  a[static_cast<unsigned char>('-')] = 2;
  for (unsigned char c : {0xC2, 0xE1, 0xE2, 0xE3}) a[c] = 3;
  return a;
}

constexpr std::array<unsigned char, 256> kClass = MakeClasses();

// Copies src[p, n) to dst + w without whitespace, up to the first '-'; returns where it stopped and
// advances w. Kept apart from the comment logic so that the hot loop works on plain locals.
size_t CopyRun(const char* src, size_t p, size_t n, char* dst, size_t& w) {
  size_t out = w;
  while (p < n) {
    const unsigned char c = static_cast<unsigned char>(src[p]);
    const unsigned char cls = kClass[c];
    if (cls >= 2) break;
    dst[out] = static_cast<char>(c);  // written always, kept only when not whitespace
    out += cls == 0;
    ++p;
  }
  w = out;
  return p;
}

// Position of the last "]]" of the text, or npos.
size_t LastDoubleClose(std::string_view t) {
  size_t end = t.size();  // search [0, end) for the last ']'
  while (end >= 2) {
    const void* hit = memrchr(t.data(), ']', end);
    if (!hit) return npos;
    const size_t k = static_cast<size_t>(static_cast<const char*>(hit) - t.data());
    if (k + 1 < t.size() && t[k + 1] == ']') return k;  // the later of a pair: the pair starts at k
    if (k > 0 && t[k - 1] == ']') return k - 1;
    end = k;
  }
  return npos;
}

}  // namespace

std::string StripLuaTableText(std::string_view t) {
  const size_t n = t.size();
  std::string out;
  out.resize(n);
  char* dst = out.data();
  size_t w = 0;

  const size_t lastClose = LastDoubleClose(t);

  // Memoised forward searches, so that many "--" on one long line stay linear in time.
  size_t lineFrom = npos, lineAt = npos;  // first '\n' at or after lineFrom (n when none)
  auto lineEnd = [&](size_t q) {
    if (lineFrom == npos || lineFrom > q || lineAt < q) {
      const void* hit = q < n ? std::memchr(t.data() + q, '\n', n - q) : nullptr;
      lineAt = hit ? static_cast<size_t>(static_cast<const char*>(hit) - t.data()) : n;
      lineFrom = q;
    }
    return lineAt;
  };
  size_t openFrom = npos, openAt = npos;  // first "[[" at or after openFrom (npos when none)
  auto nextOpen = [&](size_t q) {
    if (openFrom == npos || openFrom > q || (openAt != npos && openAt < q)) {
      openAt = npos;
      for (size_t j = q; j + 1 < n; ++j) {
        if (t[j] == '[' && t[j + 1] == '[') { openAt = j; break; }
      }
      openFrom = q;
    }
    return openAt;
  };

  size_t p = 0;
  while (p < n) {
    p = CopyRun(t.data(), p, n, dst, w);
    if (p >= n) break;
    const char c = t[p];  // a '-' or a byte that may start a white-space character
    if (c != '-') {
      const size_t space = UnicodeSpaceAt(t, p);
      if (space == 0) dst[w++] = c;
      p += space == 0 ? 1 : space;
      continue;
    }
    if (p + 1 < n && t[p + 1] == '-') {
      const size_t e = lineEnd(p + 2);
      // 1. Block comment: a "[[" before the line's end, then at least one character before the last "]]".
      if (lastClose != npos) {
        const size_t j = nextOpen(p + 2);
        if (j != npos && j < e && lastClose >= j + 3) {
          p = lastClose + 2;
          continue;
        }
      }
      // 2. Line comment with its line feed.
      if (e < n) {
        p = e + 1;
        continue;
      }
      // Neither: the "-" stays.
      dst[w++] = c;
      ++p;
      continue;
    }
    dst[w++] = c;
    ++p;
  }
  out.resize(w);
  return out;
}

}  // namespace Common::Utils
