#include "engine/ui/event_trigger.h"

#include <exception>

#include "engine/core/log.h"

namespace engine {

void EventTrigger::AddListener(EventTriggerType kind, Callback callback) {
  for (auto& e : triggers)
    if (e.eventID == kind) {
      e.callback.push_back(std::move(callback));
      return;
    }
  triggers.push_back({kind, {std::move(callback)}});
}

void EventTrigger::RemoveAll(EventTriggerType kind) {
  std::erase_if(triggers, [kind](const Entry& e) { return e.eventID == kind; });
}

void EventTrigger::Execute(EventTriggerType kind, BaseEventData& data) {
  // By index: a callback may add entries or listeners while it runs.
  for (size_t i = 0; i < triggers.size(); ++i) {
    if (triggers[i].eventID != kind) continue;
    for (size_t j = 0; j < triggers[i].callback.size(); ++j) {
      Callback cb = triggers[i].callback[j];
      if (!cb) continue;
      try {
        cb(data);
      } catch (const std::exception& e) {
        Log::Exception(e.what());
      }
      if (i >= triggers.size()) return;
    }
  }
}

}  // namespace engine
