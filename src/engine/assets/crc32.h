#pragma once
// zlib's CRC-32 (the checksum bundles, catalogs and the download cache record), computed with the storage
// acceleration library's folding code, which uses the processor's carry-less multiply where it has it:
// bundles are checked at the speed they are read.
#include <cstdint>
#include <string_view>

namespace engine {

// The CRC-32 of `bytes`, continuing from `crc` (0 to start).
uint32_t Crc32(std::string_view bytes, uint32_t crc = 0);
// The CRC-32 of A followed by B, from the CRC of A, the CRC of B and the length of B.
uint32_t Crc32Combine(uint32_t crcA, uint32_t crcB, uint64_t lengthB);

}  // namespace engine
