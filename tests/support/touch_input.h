#pragma once
// Input as a player gives it: touches at screen positions, one engine frame each, through the event system.
#include "engine/core/engine.h"
#include "engine/core/input.h"

namespace hearth::test {

inline void TouchFrame(engine::Engine& e, float x, float y, engine::TouchPhase phase, int finger = 0) {
  engine::Input::SetTouches({engine::Touch{finger, engine::Vector2{x, y}, engine::Vector2{0, 0}, phase}});
  e.Step();
}

// A finger down on one frame and up on the next, where it went down.
inline void TapAt(engine::Engine& e, float x, float y, int finger = 0) {
  TouchFrame(e, x, y, engine::TouchPhase::Began, finger);
  TouchFrame(e, x, y, engine::TouchPhase::Ended, finger);
}

}  // namespace hearth::test
