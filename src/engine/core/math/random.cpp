#include "engine/core/math/random.h"

namespace engine {

// xorshift128, seeded the way a 32-bit multiplicative generator spreads one seed over four words.
uint32_t Random::s_[4] = {0x75bcd15u, 0x159a55e5u, 0x1f123bb5u, 0x5491333u};

void Random::InitState(int seed) {
  uint32_t v = static_cast<uint32_t>(seed);
  for (uint32_t& w : s_) {
    w = v;
    v = 1812433253u * (v ^ (v >> 30)) + 1u;
  }
  if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;  // the all-zero state never leaves zero
}

uint32_t Random::Next() {
  uint32_t t = s_[0] ^ (s_[0] << 11);
  s_[0] = s_[1];
  s_[1] = s_[2];
  s_[2] = s_[3];
  s_[3] = s_[3] ^ (s_[3] >> 19) ^ t ^ (t >> 8);
  return s_[3];
}

float Random::value() { return static_cast<float>(Next() & 0x7fffffu) / static_cast<float>(0x7fffffu); }

float Random::Range(float min, float max) { return min + (max - min) * value(); }

int Random::Range(int min, int max) {
  if (max <= min) return min;
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
  return static_cast<int>(min + static_cast<int64_t>(Next() % span));
}

}  // namespace engine
