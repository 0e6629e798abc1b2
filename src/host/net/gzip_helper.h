#pragma once
// Gzip (RFC 1952) of UTF-8 text, on zlib.
#include <cstdint>
#include <istream>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "host/common/bytes.h"

namespace Common::Utils {

class GZipHelper {
 public:
  // Copies src to dest in pieces of 4096 bytes until a read returns nothing. Throws std::runtime_error
  // when dest refuses a write or src fails other than by reaching its end.
  static void CopyTo(std::istream& src, std::ostream& dest);

  // The text's bytes, gzip-compressed into one member (default compression level, no file name).
  static Bytes CompressString(std::string_view text);

  // Gzip-decompresses every member of the data and reads the result as UTF-8 (ill-formed sequences become
  // U+FFFD). Empty data gives empty text. Anything that is not whole gzip data (bad header, bad CRC or
  // length, truncation, bytes after the last member that do not start another) throws std::runtime_error,
  // and so does data that decompress to more than the setting gzipMaxSize bytes (`maxSize` for the
  // Within form).
  static std::string DecompressString(std::span<const uint8_t> data);
  static std::string DecompressStringWithin(std::span<const uint8_t> data, uint64_t maxSize);
};

}  // namespace Common::Utils
