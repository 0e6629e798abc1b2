#include "host/boot/hint_view.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace Game {

std::function<void(int, const std::string&, bool)>& HintView::presenter() {
  static std::function<void(int, const std::string&, bool)> p;
  return p;
}

std::function<void(int)>& HintView::closer() {
  static std::function<void(int)> c;
  return c;
}

namespace {

template <typename T>
T* BindChild(HintView& view, const char* path) {
  engine::Transform* t = view.FindChild(path);
  T* c = t ? t->sceneObject()->GetComponent<T>() : nullptr;
  if (!c) engine::Log::ErrorFormat("HintView: the popup has no \"{0}\"{1}", path, t ? " of the right kind" : "");
  return c;
}

}  // namespace

engine::SceneObject* HintView::UIObj() {
  // An object already marked for destruction counts as gone, so the next call builds a new one.
  if (auto* alive = m_UIObj.get(); alive && !alive->destroyRequested()) return alive;
  m_UIObj = BuildFromTemplate();
  return m_UIObj.get();
}

void HintView::Init() {
  if (!UIObj()) return;
  txtContent_ = BindChild<engine::Text>(*this, "background/desc");
  btnConfirm_ = BindChild<engine::Button>(*this, "background/BottomPanel/YesBtn");
  btnCancel_ = BindChild<engine::Button>(*this, "background/BottomPanel/CancelBtn");
}

HintView* HintView::ViewOf(int id) {
  if (open_.empty()) return nullptr;
  if (id == 0) return open_.back().view.get();
  for (auto& p : open_)
    if (p.id == id) return p.view.get();
  return nullptr;
}

int HintView::Show(const std::string& content, Action action, Action cancelAction) {
  // Ids count up from 1, which leaves 0 free to mean the newest popup.
  const int id = ++nextId_;
  // Read before cancelAction is moved into the list below; the presenter still needs the answer
  // afterwards.
  const bool withCancel = static_cast<bool>(cancelAction);
  auto view = std::make_shared<HintView>();
  view->Init();
  if (auto* txt = view->txtContent()) txt->SetText(content);
  if (auto* yes = view->btnConfirm()) yes->onClick.AddListener([id] { Confirm(id); });
  if (auto* no = view->btnCancel()) {
    no->sceneObject()->SetActive(withCancel);
    if (withCancel) no->onClick.AddListener([id] { Cancel(id); });
  }
  open_.push_back(Popup{id, std::move(cancelAction), std::move(view)});
  lastContent_ = content;
  // An empty action is queued too: it is the stop mark that Confirm looks for.
  actions_.push_back(std::move(action));
  engine::Log::InfoFormat("HintView: {0}", content);
  if (presenter()) presenter()(id, content, withCancel);
  return id;
}

bool HintView::CloseOpen(int id, Action* cancel) {
  auto it = id == 0 ? (open_.empty() ? open_.end() : open_.end() - 1)
                    : std::find_if(open_.begin(), open_.end(), [id](const Popup& p) { return p.id == id; });
  if (it == open_.end()) return false;
  const int closed = it->id;
  if (cancel) *cancel = std::move(it->cancel);
  // The local pointer keeps the view alive through Close, after its entry is gone. Erasing first
  // means that code called from Close or the closer no longer finds this popup.
  std::shared_ptr<HintView> view = std::move(it->view);
  open_.erase(it);
  if (view) view->Close();
  if (closer()) closer()(closed);
  return true;
}

void HintView::Confirm(int id) {
  if (!CloseOpen(id, nullptr)) return;
  // The actions queued so far; one that opens a new popup at once queues behind for that popup
  // instead of running again in this confirm (which could never end).
  std::deque<Action> now;
  now.swap(actions_);
  // With A, empty, B queued, A runs, the empty one is dropped and B stays. If A queued C
  // meanwhile, the queue ends as B, C.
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
  if (!CloseOpen(id, &cancel)) return;
  // The queue is dropped before the cancel action runs, so a popup the action opens keeps its own
  // confirm action (as one opened by a confirm action does).
  actions_.clear();
  if (cancel) cancel();
}

}  // namespace Game
