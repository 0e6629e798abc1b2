#pragma once
// A control's event as scripts hold it: the event of a live control, checked on every use.
#include <functional>
#include <stdexcept>

#include "engine/core/component.h"
#include "engine/ui/ui_event.h"

namespace engine {

template <typename... Args>
class UiEventRef {
 public:
  UiEventRef(const Component* owner, UiEvent<Args...>* event) : owner_(owner), event_(event) {}

  int AddListener(std::function<void(Args...)> fn) { return Get().AddListener(std::move(fn)); }
  bool RemoveListener(int id) { return Get().RemoveListener(id); }
  void RemoveAllListeners() { Get().RemoveAllListeners(); }
  void Invoke(Args... args) { Get().Invoke(owner_.get(), args...); }
  int listenerCount() { return Get().listenerCount(); }
  int persistentCount() { return Get().persistentCount(); }

 private:
  UiEvent<Args...>& Get() {
    if (!owner_) throw std::runtime_error("the control of this event was destroyed");
    return *event_;
  }
  Ref<Component> owner_;
  UiEvent<Args...>* event_;
};

}  // namespace engine
