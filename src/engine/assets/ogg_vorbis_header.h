#pragma once
// The format of an Ogg Vorbis file read from its pages alone. Opening one with the decoder builds its
// codebooks, most of what a short clip costs; a clip that is loaded but never heard (a run whose output
// hears nothing) needs only its channels, rate and length.
#include <string_view>

#include "engine/assets/sound_format.h"

namespace engine::audio {

// True with the header for a file of one Vorbis stream: channels and rate from the identification
// header, the length from the granule position of the stream's last page. False for anything else
// (another codec, several streams, a damaged page): the decoder then reads the file.
bool ReadOggVorbisHeader(std::string_view bytes, SoundHeader& header);

}  // namespace engine::audio
