#pragma once
// The byte-array type of the network and file helpers.
#include <cstdint>
#include <vector>

namespace Common::Utils {

using Bytes = std::vector<uint8_t>;

}  // namespace Common::Utils
