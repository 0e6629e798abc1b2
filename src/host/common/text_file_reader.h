#pragma once
// Whole-file text reading with byte-order-mark detection, as the Lua-table text readers use it.
#include <optional>
#include <string>

namespace Common::Utils {

// Reads the whole file as UTF-8 text. A byte-order mark picks the encoding and is dropped: UTF-8
// (EF BB BF), UTF-16 little / big endian (FF FE / FE FF), UTF-32 little / big endian (FF FE 00 00 /
// 00 00 FE FF); UTF-16 and UTF-32 are converted to UTF-8 (a broken unit becomes U+FFFD). Without a mark
// the bytes are taken as they are. Returns nothing when path is not an existing regular file; throws
// std::runtime_error when it exists but cannot be read.
std::optional<std::string> ReadTextFileDetectingEncoding(const std::string& path);

// The decoding step alone: bytes of a file to UTF-8 text, as above.
std::string DecodeTextBytes(std::string bytes);

}  // namespace Common::Utils
