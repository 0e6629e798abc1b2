#pragma once
// Runs a hook so that an exception leaving it is logged and goes no further: one failing behaviour
// must not stop the frame.
#include <exception>

#include "engine/core/log.h"

namespace engine {

template <typename F>
void Guarded(F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Log::Exception(e.what());
  } catch (...) {
    Log::Exception("unknown exception");
  }
}

}  // namespace engine
