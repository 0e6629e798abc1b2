#pragma once
// The launcher's two-button popup. Every open popup shares one first-in first-out queue of confirm
// actions: one confirm runs them all in order, a cancel drops them all.
#include <deque>
#include <functional>
#include <string>

namespace Game {

class HintView {
 public:
  using Action = std::function<void()>;

  // Opens a popup with the content text; the cancel button shows only when cancelAction is given.
  static void Show(const std::string& content, Action action, Action cancelAction = nullptr);
  // What the buttons do: confirm closes every popup and runs the queued actions until the queue is
  // empty or an empty action is taken; cancel closes them, runs the cancel action and empties the queue.
  static void Confirm();
  static void Cancel();

  static bool IsOpen() { return openCount_ > 0; }
  static int openCount() { return openCount_; }
  static const std::string& lastContent() { return lastContent_; }
  static bool cancelShown() { return static_cast<bool>(cancel_); }
  static size_t queued() { return actions_.size(); }
  // Where a popup becomes visible: the launcher views install the scene-object side.
  static std::function<void(const std::string& content, bool withCancel)>& presenter();

 private:
  static inline std::deque<Action> actions_;
  static inline Action cancel_;
  static inline int openCount_ = 0;
  static inline std::string lastContent_;
};

}  // namespace Game
