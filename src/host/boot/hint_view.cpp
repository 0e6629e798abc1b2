#include "host/boot/hint_view.h"

#include "engine/core/log.h"

namespace Game {

std::function<void(const std::string&, bool)>& HintView::presenter() {
  static std::function<void(const std::string&, bool)> p;
  return p;
}

void HintView::Show(const std::string& content, Action action, Action cancelAction) {
  ++openCount_;
  lastContent_ = content;
  actions_.push_back(std::move(action));
  cancel_ = std::move(cancelAction);
  engine::Log::InfoFormat("HintView: {0}", content);
  if (presenter()) presenter()(content, static_cast<bool>(cancel_));
}

void HintView::Confirm() {
  openCount_ = 0;
  cancel_ = nullptr;
  // The actions queued so far; one that opens a new popup at once queues behind for that popup
  // instead of running again in this confirm (which could never end).
  std::deque<Action> now;
  now.swap(actions_);
  while (!now.empty()) {
    Action a = std::move(now.front());
    now.pop_front();
    if (!a) break;
    a();
  }
}

void HintView::Cancel() {
  openCount_ = 0;
  Action cancel = std::move(cancel_);
  cancel_ = nullptr;
  if (cancel) cancel();
  actions_.clear();
}

}  // namespace Game
