/*
 * Passes lines to the engine's log under one mutex shared by all callers.
 */
#include "serve/serve_log.h"

#include <mutex>

#include "engine/core/log.h"

namespace hearth::serve {

void ServeLog(std::string_view line) {
  static std::mutex mutex;
  std::lock_guard<std::mutex> lock(mutex);
  engine::Log::Info(line);
}

}  // namespace hearth::serve
