#pragma once
// A fast hash of texts for the engine's own hash indexes, which check every match against the key, so
// it needs to spread keys well, not resist attack. Eight bytes a step: about half an instruction per
// byte, a third of the standard library's string hash, and it takes a key in pieces without building it.
#include <cstdint>
#include <cstring>
#include <string_view>

namespace engine {

class TextHash {
 public:
  // Adds one piece; the piece's length is mixed in, so "ab"+"c" and "a"+"bc" differ.
  TextHash& Add(std::string_view text) {
    const char* p = text.data();
    size_t n = text.size();
    Mix(n);
    for (; n >= 8; p += 8, n -= 8) {
      uint64_t word;
      std::memcpy(&word, p, 8);
      Mix(word);
    }
    // The tail by fixed-size loads (a copy of a variable length would be a call): two overlapping
    // halves of four bytes, or the first, middle and last byte.
    if (n >= 4) {
      uint32_t low, high;
      std::memcpy(&low, p, 4);
      std::memcpy(&high, p + n - 4, 4);
      Mix(static_cast<uint64_t>(high) << 32 | low);
    } else if (n > 0) {
      const auto byte = [p](size_t i) { return static_cast<uint64_t>(static_cast<unsigned char>(p[i])); };
      Mix(byte(0) | byte(n / 2) << 8 | byte(n - 1) << 16);
    }
    return *this;
  }
  TextHash& Add(uint64_t value) {
    Mix(value);
    return *this;
  }
  uint64_t Finish() const {
    uint64_t h = state_;
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
  }

  static uint64_t Of(std::string_view text) { return TextHash().Add(text).Finish(); }

 private:
  void Mix(uint64_t word) {
    state_ ^= word;
    state_ *= 0x9e3779b97f4a7c15ULL;
    state_ ^= state_ >> 32;
  }
  uint64_t state_ = 0x243f6a8885a308d3ULL;
};

// For standard hash maps keyed by text.
struct TextHasher {
  using is_transparent = void;
  size_t operator()(std::string_view text) const { return static_cast<size_t>(TextHash::Of(text)); }
};

}  // namespace engine
