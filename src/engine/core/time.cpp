/*
 * Frame clock held in one static state: Advance scales each step by timeScale into the scaled
 * time, while the unscaled time and the wall clock ignore it.
 */
#include "engine/core/time.h"

#include <chrono>

namespace engine {
namespace {
auto g_start = std::chrono::steady_clock::now();
}

Time::State Time::s_;

double Time::realtimeSinceStartup() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - g_start).count();
}

void Time::Advance(double unscaledDt) {
  s_.unscaledFrameTime = unscaledDt;
  s_.frameTime = unscaledDt * s_.timeScale;
  s_.unscaledTime += unscaledDt;
  s_.time += s_.frameTime;
  ++s_.frame;
}

void Time::Reset() {
  s_ = State();
  g_start = std::chrono::steady_clock::now();
}

}  // namespace engine
