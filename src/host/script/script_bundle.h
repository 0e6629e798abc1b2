#pragma once
// The script bundle: the packed-memory LZMA container of one JSON object, file key -> script text.
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "host/common/bytes.h"

namespace Common::Utils {

// A bundle that does not unpack, is not UTF-8, or is not a JSON object whose members are all texts.
class ScriptBundleError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using ScriptFiles = std::vector<std::pair<std::string, std::string>>;  // in the bundle's order

// Undoes the container and its byte shift.
Bytes UnpackScriptBundle(std::span<const uint8_t> packed);
// Reads the unpacked UTF-8 JSON object. A key given twice keeps its first place and its last text, as a
// map read from the object would.
ScriptFiles ParseScriptBundle(std::string_view unpacked);
// The reverse of both, for tools and tests: the object of `files` in their order, packed.
Bytes PackScriptBundle(const ScriptFiles& files);

}  // namespace Common::Utils
