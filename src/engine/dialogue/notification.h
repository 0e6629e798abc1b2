#pragma once
// A process-wide notification of the dialogue framework: handlers are added (kept beside those already
// there), set (replacing all of them) or cleared. Raising calls a snapshot of the handlers in the order they
// were added, so a handler may change the list without changing this raise.
#include <functional>
#include <vector>

namespace engine::dialogue {

template <typename Arg>
class Notification {
 public:
  using Handler = std::function<void(Arg)>;
  void Add(Handler h) {
    if (h) handlers_.push_back(std::move(h));
  }
  void Set(Handler h) {
    handlers_.clear();
    Add(std::move(h));
  }
  void Clear() { handlers_.clear(); }
  size_t count() const { return handlers_.size(); }
  void Raise(const Arg& arg) const {
    if (handlers_.empty()) return;
    const std::vector<Handler> snapshot = handlers_;
    for (const auto& h : snapshot) h(arg);
  }

 private:
  std::vector<Handler> handlers_;
};

}  // namespace engine::dialogue
