#pragma once
// The hash of texts for the engine's own key indexes: xxHash's XXH3, compiled in from its header (so
// no shared library is loaded at start). The standard library's string hash took three times as long
// on asset keys, and a key that is several fields is hashed piece by piece without building it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace engine {

class TextHash {
 public:
  // Adds one piece: each piece is hashed with the hash so far as its seed, so the split into pieces
  // counts ("ab" + "c" differs from "a" + "bc").
  TextHash& Add(std::string_view text) {
    state_ = XXH3_64bits_withSeed(text.data(), text.size(), state_);
    return *this;
  }
  TextHash& Add(uint64_t value) {
    state_ = XXH3_64bits_withSeed(&value, sizeof value, state_);
    return *this;
  }
  uint64_t Finish() const { return state_; }

  static uint64_t Of(std::string_view text) { return XXH3_64bits(text.data(), text.size()); }

 private:
  uint64_t state_ = 0;
};

// For standard hash maps keyed by text.
struct TextHasher {
  size_t operator()(std::string_view text) const { return static_cast<size_t>(TextHash::Of(text)); }
};

}  // namespace engine
