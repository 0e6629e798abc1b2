#pragma once
// MD5 digests as 32 lowercase hexadecimal digits (the form of the catalogs' ".hash" files).
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace Common::Utils {

class MD5 {
 public:
  static std::string OfBytes(std::span<const uint8_t> bytes);
  static std::string OfText(std::string_view text);
  // Reads the file in 1 MiB pieces; nothing when it cannot be opened or read.
  static std::optional<std::string> OfFile(const std::string& path);
};

}  // namespace Common::Utils
