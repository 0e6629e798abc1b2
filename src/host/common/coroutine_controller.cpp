/*
 * Starts tasks in the current world with the controller singleton as their runner.
 */
#include "host/common/coroutine_controller.h"

namespace Common::Utils {

engine::TaskHandle CoroutineController::Start(engine::Task task) {
  return engine::World::Current().tasks().Start(Instance(), std::move(task));
}

}  // namespace Common::Utils
