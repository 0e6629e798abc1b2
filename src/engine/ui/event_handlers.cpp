#include "engine/ui/event_handlers.h"

namespace engine {

EventSystemHooks& EventSystemHooks::Current() {
  static EventSystemHooks hooks;
  return hooks;
}

}  // namespace engine
