// Fuzz target: the Ogg Vorbis header read from a file's pages (what a clip asset's load reads). Any
// bytes end in false or in a header within what the identification header can hold.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/assets/ogg_vorbis_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::audio::SoundHeader h;
  if (engine::audio::ReadOggVorbisHeader(std::string_view(reinterpret_cast<const char*>(data), size), h)) {
    if (h.channels < 0 || h.channels > 255 || h.rate < 0 || h.frames < 0) __builtin_trap();
  }
  return 0;
}
