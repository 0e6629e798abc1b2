/*
 * Stores callbacks in entries keyed by event kind and runs them when an event arrives. Entries
 * come from code through AddListener or from template JSON, which replaces the whole list. The
 * per-kind handlers in the header all lead to Execute, which reads the same list and must cope
 * with callbacks that change it or destroy the trigger.
 */
#include "engine/ui/event_trigger.h"

#include <exception>
#include <stdexcept>

#include "engine/core/log.h"

namespace engine {

// Joins the first entry of this kind. JSON may list a kind twice; Execute then runs both entries,
// but new callbacks go to the first.
void EventTrigger::AddListener(EventTriggerType kind, Callback callback) {
  for (auto& e : triggers)
    if (e.eventID == kind) {
      e.callback.push_back(std::move(callback));
      return;
    }
  triggers.push_back({kind, {std::move(callback)}, {}});
}

// Erases whole entries, so the template's persistent calls for this kind go along with the code
// callbacks.
void EventTrigger::RemoveAll(EventTriggerType kind) {
  std::erase_if(triggers, [kind](const Entry& e) { return e.eventID == kind; });
}

void EventTrigger::SetTriggersFromJson(const nlohmann::json& j) {
  if (!j.is_array()) throw std::runtime_error("triggers: expected a list of {eventID, callback}");
  // Parsed into a local list, so a throw on a later entry leaves the current triggers untouched.
  std::vector<Entry> entries;
  for (size_t i = 0; i < j.size(); ++i) {
    const auto& e = j[i];
    const std::string where = "triggers[" + std::to_string(i) + "]";
    if (!e.is_object() || !e.contains("eventID")) throw std::runtime_error(where + ": expected an object with an eventID");
    Entry entry;
    const auto& id = e["eventID"];
    // Stays -1 for an unknown name or a value of another type, which the range check below then
    // rejects.
    int kind = -1;
    if (id.is_number_integer()) kind = id.get<int>();
    else if (id.is_string())
      for (int k = 0; k < kEventTriggerTypeCount; ++k)
        if (id.get<std::string>() == EventTriggerTypeName(static_cast<EventTriggerType>(k))) kind = k;
    if (kind < 0 || kind >= kEventTriggerTypeCount) throw std::runtime_error(where + ".eventID: unknown event kind " + id.dump());
    entry.eventID = static_cast<EventTriggerType>(kind);
    if (e.contains("callback")) {
      try {
        entry.persistent = e["callback"].get<std::vector<PersistentCall>>();
      } catch (const std::exception& ex) {
        throw std::runtime_error(where + ".callback: " + ex.what());
      }
    }
    entries.push_back(std::move(entry));
  }
  triggers = std::move(entries);
}

void EventTrigger::Execute(EventTriggerType kind, BaseEventData& data) {
  // By index: a callback may add entries or listeners while it runs, or destroy this trigger.
  const Ref<EventTrigger> self(this);
  for (size_t i = 0; i < triggers.size(); ++i) {
    if (triggers[i].eventID != kind) continue;
    if (!triggers[i].persistent.empty()) {
      // Copied because a call may change or remove the entry being walked.
      auto calls = triggers[i].persistent;
      for (const PersistentCall& c : calls) {
        InvokePersistentCall(c, this, nullptr);
        if (!self) return;
      }
      if (i >= triggers.size()) return;
    }
    for (size_t j = 0; j < triggers[i].callback.size(); ++j) {
      // The copy keeps the function alive while it runs, even if it removes its own entry.
      Callback cb = triggers[i].callback[j];
      if (!cb) continue;
      try {
        cb(data);
      } catch (const std::exception& e) {
        Log::Exception(e.what());
      }
      if (!self || i >= triggers.size()) return;
    }
  }
}

}  // namespace engine
