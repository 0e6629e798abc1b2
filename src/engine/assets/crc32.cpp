#include "engine/assets/crc32.h"

#include <isa-l/crc.h>
#include <zlib.h>

namespace engine {

// The gzip flavour is the reflected IEEE polynomial with zlib's pre- and post-inversion, so it continues
// from a zlib CRC and gives the same numbers.
uint32_t Crc32(std::string_view bytes, uint32_t crc) {
  return crc32_gzip_refl(crc, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

uint32_t Crc32Combine(uint32_t crcA, uint32_t crcB, uint64_t lengthB) {
  return static_cast<uint32_t>(crc32_combine64(crcA, crcB, static_cast<z_off64_t>(lengthB)));
}

}  // namespace engine
