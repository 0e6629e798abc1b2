#pragma once
// Smooths a path: with uniform length on, first cuts it into pieces no longer than maxSegmentLength,
// then, `iterations` times, pulls every inner point `strength` of the way toward the middle of its
// neighbours. The ends stay.
#include "engine/nav/seeker.h"

namespace engine {

class SimpleSmoothModifier : public Component, public PathModifier {
 public:
  bool uniformLength = true;
  float maxSegmentLength = 2;
  int iterations = 2;
  float strength = 0.5f;
  void Apply(Path& path) override;
};

}  // namespace engine
