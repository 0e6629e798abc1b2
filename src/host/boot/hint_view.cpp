#include "host/boot/hint_view.h"

#include <algorithm>

#include "engine/core/log.h"

namespace Game {

std::function<void(int, const std::string&, bool)>& HintView::presenter() {
  static std::function<void(int, const std::string&, bool)> p;
  return p;
}

std::function<void(int)>& HintView::closer() {
  static std::function<void(int)> c;
  return c;
}

int HintView::Show(const std::string& content, Action action, Action cancelAction) {
  const int id = ++nextId_;
  const bool withCancel = static_cast<bool>(cancelAction);
  open_.push_back(Popup{id, std::move(cancelAction)});
  lastContent_ = content;
  actions_.push_back(std::move(action));
  engine::Log::InfoFormat("HintView: {0}", content);
  if (presenter()) presenter()(id, content, withCancel);
  return id;
}

bool HintView::Close(int id, Action* cancel) {
  auto it = id == 0 ? (open_.empty() ? open_.end() : open_.end() - 1)
                    : std::find_if(open_.begin(), open_.end(), [id](const Popup& p) { return p.id == id; });
  if (it == open_.end()) return false;
  const int closed = it->id;
  if (cancel) *cancel = std::move(it->cancel);
  open_.erase(it);
  if (closer()) closer()(closed);
  return true;
}

void HintView::Confirm(int id) {
  if (!Close(id, nullptr)) return;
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
  // After an empty action the rest waits for the next confirm, ahead of anything queued meanwhile.
  actions_.insert(actions_.begin(), std::make_move_iterator(now.begin()), std::make_move_iterator(now.end()));
}

void HintView::Cancel(int id) {
  Action cancel;
  if (!Close(id, &cancel)) return;
  if (cancel) cancel();
  actions_.clear();
}

}  // namespace Game
