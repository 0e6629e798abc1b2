#pragma once
// The persistent runner of every frame-stepped task of the host; it lives on the global scene
// object, so its tasks survive scene changes.
#include "engine/core/task.h"
#include "host/common/global_singleton.h"

namespace Common::Utils {

class CoroutineController : public Common::Template::UGlobalSingleton<CoroutineController> {
 public:
  // Starts a task on the runner; it runs at once up to its first wait.
  static engine::TaskHandle Start(engine::Task task);
};

}  // namespace Common::Utils
