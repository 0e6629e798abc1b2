#pragma once
// A control's event: runtime listeners added by code or scripts, and persistent listeners written in
// templates. A persistent listener names a target object, optionally a component type on it, a member (a
// field or property registered for templates, or a message a component accepts) and an argument.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/object.h"

namespace engine {

class Component;

// A component that accepts named calls from persistent listeners (script bridges implement it).
class IMessageTarget {
 public:
  virtual ~IMessageTarget() = default;
  // True if the message was understood.
  virtual bool ReceiveMessage(const std::string& method, const nlohmann::json& argument) = 0;
};

struct PersistentCall {
  // Path of the target object: "" the control's own object; "a/b" a descendant of it; "../x" up one level
  // then down; "/Name" an active object anywhere, by name.
  std::string target;
  // Registered component type on the target; empty: the scene object itself.
  std::string component;
  std::string member;
  // The value passed; null: the event's own argument when it has one.
  nlohmann::json argument;
};

// Reads a listener list: [{"target": "...", "component": "...", "member": "...", "argument": ...}, ...].
void from_json(const nlohmann::json& j, PersistentCall& call);

// Runs one persistent call from the control `owner`; an unresolvable call logs one error line and does
// nothing. `eventArgument` is the event's value as JSON (null for argument-less events).
bool InvokePersistentCall(const PersistentCall& call, const Component* owner, const nlohmann::json& eventArgument);

template <typename... Args>
class UiEvent {
 public:
  using Listener = std::function<void(Args...)>;

  UiEvent() = default;
  // Copies carry the persistent listeners only: runtime listeners belong to whoever added them.
  UiEvent(const UiEvent& other) : persistentCalls(other.persistentCalls) {}
  UiEvent& operator=(const UiEvent& other) {
    persistentCalls = other.persistentCalls;
    return *this;
  }

  int AddListener(Listener fn) {
    listeners_.push_back({nextId_, std::move(fn)});
    return nextId_++;
  }
  bool RemoveListener(int id) {
    for (auto it = listeners_.begin(); it != listeners_.end(); ++it)
      if (it->first == id) {
        listeners_.erase(it);
        return true;
      }
    return false;
  }
  void RemoveAllListeners() { listeners_.clear(); }
  int listenerCount() const { return static_cast<int>(listeners_.size()); }
  int persistentCount() const { return static_cast<int>(persistentCalls.size()); }

  // Persistent listeners first, then runtime ones in the order added. A listener may add or remove
  // listeners, or destroy the control: the call list is fixed when Invoke starts.
  void Invoke(const Component* owner, Args... args) {
    if (!persistentCalls.empty()) {
      nlohmann::json value = ArgumentJson(args...);
      auto calls = persistentCalls;
      for (const PersistentCall& c : calls) InvokePersistentCall(c, owner, value);
    }
    if (listeners_.empty()) return;
    auto copy = listeners_;
    for (auto& l : copy)
      if (l.second) l.second(args...);
  }

  std::vector<PersistentCall> persistentCalls;

 private:
  static nlohmann::json ArgumentJson() { return nullptr; }
  template <typename A>
  static nlohmann::json ArgumentJson(const A& a) {
    if constexpr (std::is_constructible_v<nlohmann::json, A>) return nlohmann::json(a);
    else return nullptr;
  }
  std::vector<std::pair<int, Listener>> listeners_;
  int nextId_ = 1;
};

template <typename... Args>
void from_json(const nlohmann::json& j, UiEvent<Args...>& e) {
  if (!j.is_array()) throw nlohmann::json::type_error::create(302, "a listener list must be an array", &j);
  e.persistentCalls = j.get<std::vector<PersistentCall>>();
}

}  // namespace engine
