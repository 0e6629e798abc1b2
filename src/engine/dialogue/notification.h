#pragma once
// A process-wide notification of the dialogue framework: handlers are added (kept beside those already
// there), set (replacing all of them) or cleared. Raising calls the handlers as they were when it began,
// in the order they were added, so a handler may change the list without changing this raise; the list
// is copied on change, not on every raise.
#include <functional>
#include <memory>
#include <vector>

namespace engine::dialogue {

template <typename Arg>
class Notification {
 public:
  using Handler = std::function<void(Arg)>;
  void Add(Handler h) {
    if (!h) return;
    auto next = std::make_shared<std::vector<Handler>>(handlers_ ? *handlers_ : std::vector<Handler>{});
    next->push_back(std::move(h));
    handlers_ = std::move(next);
  }
  void Set(Handler h) {
    handlers_ = nullptr;
    Add(std::move(h));
  }
  void Clear() { handlers_ = nullptr; }
  size_t count() const { return handlers_ ? handlers_->size() : 0; }
  void Raise(const Arg& arg) const {
    const auto snapshot = handlers_;
    if (!snapshot) return;
    for (const auto& h : *snapshot) h(arg);
  }

 private:
  std::shared_ptr<const std::vector<Handler>> handlers_;
};

}  // namespace engine::dialogue
