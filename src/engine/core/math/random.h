#pragma once
// The engine's seeded random numbers: one stream for the process, reseeded with InitState so runs repeat.
#include <cstdint>

namespace engine {

class Random {
 public:
  static void InitState(int seed);
  // A float in [0, 1], both ends included.
  static float value();
  // Floats: min..max, both included. Integers: min..max-1 (min when max <= min).
  static float Range(float min, float max);
  static int Range(int min, int max);

 private:
  static uint32_t Next();
  static uint32_t s_[4];
};

}  // namespace engine
