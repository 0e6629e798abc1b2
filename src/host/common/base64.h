#pragma once
// Base64 with the standard alphabet (RFC 4648 section 4) and "=" padding.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "host/common/bytes.h"

namespace Common::Utils {

class Base64 {
 public:
  static std::string Encode(std::span<const uint8_t> bytes);
  static std::string Encode(std::string_view bytes);

  // White space (space, tab, CR, LF) anywhere is skipped, as a reply body ending in a line break has it.
  // What is left is read strictly: its length must be a multiple of 4, only the 64 letters of the
  // alphabet may appear, and "=" only as one or two final padding characters. The unused low bits of the
  // last letter are ignored. Bad input throws std::invalid_argument (positions count the letters only).
  static Bytes Decode(std::string_view text);

 private:
  static Bytes DecodeCompact(std::string_view text);
};

}  // namespace Common::Utils
