/*
 * Matches a file name against a wildcard pattern in one forward scan that returns to the latest
 * star after a mismatch.
 */
#include "host/common/wildcard.h"

#include "host/common/utf8.h"

namespace Common::Utils {

// Greedy matching with one back-track point (the last "*"), linear in practice and never exponential.
bool WildcardMatch(std::string_view pattern, std::string_view name) {
  size_t p = 0, n = 0;
  size_t starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
      continue;
    }
    if (p < pattern.size() && pattern[p] == '?') {
      ++p;
      n += Utf8::SequenceLength(name, n);
      continue;
    }
    if (p < pattern.size() && pattern[p] == name[n]) {
      ++p;
      ++n;
      continue;
    }
    if (starP == std::string_view::npos) return false;
    // The star swallows one more whole code point and the rest is retried: "*b" on "ab" fails at
    // a, then matches at b.
    p = starP + 1;
    starN += Utf8::SequenceLength(name, starN);
    n = starN;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace Common::Utils
