#pragma once
// The launcher's two-button popup. Every open popup shares one first-in first-out queue of confirm
// actions: a confirm on one popup closes that popup and runs the queued actions, a cancel closes it and
// drops them all.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "host/boot/base_view.h"


namespace Game {

class HintView : public BaseView {
 public:
  using Action = std::function<void()>;

  std::string Path() const override { return "Splash/PopChooseUI"; }
  std::string Name() const override { return "HintView"; }
  // Binds txtContent ("background/desc"), btnConfirm ("background/BottomPanel/YesBtn") and btnCancel
  // ("background/BottomPanel/CancelBtn"); a missing child is logged and left unbound.
  void Init() override;
  // Every popup builds its own object: popups open at the same time must not share one.
  engine::SceneObject* UIObj() override;

  engine::Text* txtContent() const { return txtContent_.get(); }
  engine::Button* btnConfirm() const { return btnConfirm_.get(); }
  engine::Button* btnCancel() const { return btnCancel_.get(); }
  // The view of popup `id` (0: the newest), null when it is not open.
  static HintView* ViewOf(int id = 0);

  // Opens a popup with the content text and returns its id (never 0); the cancel button shows only
  // when cancelAction is given.
  static int Show(const std::string& content, Action action, Action cancelAction = nullptr);
  // The buttons of popup `id` (0: the newest open popup); a popup that is not open is ignored.
  // Confirm closes that popup only, forgets its cancel action, then runs the actions queued so far one
  // by one until the queue is empty or an empty action is taken; what follows an empty action stays
  // queued for the next confirm. Cancel closes that popup, empties the queue, then runs its cancel action.
  // Either way a popup opened by an action that runs keeps its own confirm action.
  static void Confirm(int id = 0);
  static void Cancel(int id = 0);

  static bool IsOpen() { return !open_.empty(); }
  static int openCount() { return static_cast<int>(open_.size()); }
  static const std::string& lastContent() { return lastContent_; }
  // Whether the newest open popup shows its cancel button.
  static bool cancelShown() { return !open_.empty() && static_cast<bool>(open_.back().cancel); }
  static size_t queued() { return actions_.size(); }
  // Where a popup becomes visible and where it goes: the launcher views install the scene-object side.
  static std::function<void(int id, const std::string& content, bool withCancel)>& presenter();
  static std::function<void(int id)>& closer();

 private:
  struct Popup {
    int id = 0;
    Action cancel;
    std::shared_ptr<HintView> view;
  };
  // Takes popup `id` (0: the newest) off the open list; false when it is not open.
  static bool CloseOpen(int id, Action* cancel);

  static inline std::vector<Popup> open_;
  static inline std::deque<Action> actions_;
  static inline int nextId_ = 0;
  static inline std::string lastContent_;

  engine::Ref<engine::Text> txtTitle_, txtContent_;
  engine::Ref<engine::Button> btnConfirm_, btnCancel_;
};

}  // namespace Game
