#pragma once
// The LZMA-alone container (13-byte header, then a raw LZMA stream) and its streaming coder on liblzma.
//
// Header, little-endian: properties byte (pb * 5 + lp) * 9 + lc; dictionary size (32-bit unsigned);
// uncompressed size (64-bit signed, -1 for "unknown, the stream ends with an end marker").
// Every damaged input is a LzmaError (a std::runtime_error); nothing is allocated from a stated size.
#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>

namespace Common::Utils::Lzma {

class LzmaError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

constexpr size_t kHeaderSize = 13;
// The encoder's settings: lc 3, lp 0, pb 2 (properties byte 93), 4 MiB dictionary.
constexpr uint8_t kPropertiesByte = 93;
constexpr uint32_t kDictionarySize = 4u << 20;
// Dictionaries larger than this (LZMA's own largest) are refused; smaller than 4 KiB count as 4 KiB.
constexpr uint32_t kMaxDictionarySize = 1536u << 20;

struct Header {
  uint32_t lc = 3, lp = 0, pb = 2;
  uint32_t dictionarySize = kDictionarySize;
  bool sizeKnown = true;
  uint64_t size = 0;  // when sizeKnown
};

// Checks and reads a header. `maxSize` bounds a stated size (and, for the decoder, an unknown one).
Header ParseHeader(std::span<const uint8_t> bytes, uint64_t maxSize);
// The header of the encoder's settings for `size` bytes.
void WriteHeader(uint8_t (&out)[kHeaderSize], uint64_t size);

// Pulls input: fills up to `capacity` bytes and returns how many; 0 at the end.
using Source = std::function<size_t(uint8_t* buffer, size_t capacity)>;
// Takes output.
using Sink = std::function<void(const uint8_t* data, size_t size)>;

// Raw LZMA stream without end marker of everything the source gives; returns the number of input bytes.
uint64_t Encode(const Source& source, const Sink& sink);
// Encodes a whole buffer.
void EncodeBuffer(std::span<const uint8_t> input, const Sink& sink);

// Decodes the raw stream that follows `header`: exactly header.size bytes when the size is known (what
// follows is ignored), up to the end marker otherwise (at most `maxSize` bytes). Returns the bytes written.
uint64_t Decode(const Header& header, const Source& source, const Sink& sink, uint64_t maxSize);

}  // namespace Common::Utils::Lzma
