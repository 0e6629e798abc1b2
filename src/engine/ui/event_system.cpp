/*
 * Turns each frame's touches, mouse and keys into UI events for scene objects. Only the most
 * recently enabled system works; its Update first serves the selected object and then either the
 * touches or the mouse. Each pointer keeps one PointerEventData across frames, which is refreshed
 * with position and raycast and then passed through press, enter/exit and drag handling. The set
 * of held pointers records which presses are open, so that they can be closed when a finger
 * vanishes or the system is disabled.
 */
#include "engine/ui/event_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/input.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/ui/base_raycaster.h"

namespace engine {
namespace {

std::vector<EventSystem*>& Systems() {
  static std::vector<EventSystem*> list;  // enabled, in enable order; the last is current
  return list;
}

// Compares squares to avoid a root, and reaching the threshold exactly counts. With a threshold of
// 10, a move of (6, 8) gives 36 + 64 = 100 and passes.
bool PastThreshold(Vector2 press, Vector2 now, float threshold, bool useThreshold) {
  if (!useThreshold) return true;
  return (now - press).sqrMagnitude() >= threshold * threshold;
}

// Returns the nearest shared ancestor, which may be one of the two objects itself, or null when
// they share none.
Transform* CommonRoot(SceneObject* a, SceneObject* b) {
  if (!a || !b) return nullptr;
  for (Transform* t = a->transform(); t; t = t->parent())
    for (Transform* u = b->transform(); u; u = u->parent())
      if (t == u) return t;
  return nullptr;
}

// The stored module pointer is only compared, and the camera is read through the matching list
// entry. A result without a hit gives null.
const ScreenProjector* CameraOf(const RaycastResult& r) {
  for (BaseRaycaster* m : BaseRaycaster::All())  // the module may have gone since the raycast
    if (m == r.module) return m->eventCamera();
  return nullptr;
}

}  // namespace

EventSystem* EventSystem::current() { return Systems().empty() ? nullptr : Systems().back(); }

// These two objects are reused for every selection and navigation event, so a handler that keeps
// one will see it change later.
void EventSystem::Awake() {
  baseData_ = std::make_shared<BaseEventData>(this);
  axisData_ = std::make_shared<AxisEventData>(this);
}

void EventSystem::OnEnable() {
  // Removing first avoids a duplicate entry and moves a re-enabled system to the end, making it
  // current.
  std::erase(Systems(), this);
  Systems().push_back(this);
}

void EventSystem::OnDisable() {
  std::erase(Systems(), this);
  // Pointers in flight end without a click, so no handler is left mid-press or mid-drag.
  std::vector<int> ids(held_.begin(), held_.end());
  // Works on a copy because CancelPointer erases from held_.
  for (int id : ids) CancelPointer(id);
}

void EventSystem::OnDestroy() { std::erase(Systems(), this); }

void EventSystem::Start() {
  if (firstSelectedObject) SetSelectedObject(firstSelectedObject.get());
}

void EventSystem::Update() {
  if (current() != this) return;  // one system handles input at a time
  Process();
}

void EventSystem::SetSelectedObject(SceneObject* object, BaseEventData* data) {
  // A nested request is dropped, not queued.
  if (selecting_) return;  // a select or deselect handler selecting again would recurse
  if (selected_.get() == object) return;
  selecting_ = true;
  BaseEventData& d = data ? *data : *baseData_;
  // During Deselect the old object is still the selected one; by the time Select runs, the new one
  // is. Either may be null, which ExecuteEvent ignores.
  ExecuteEvent(selected_.get(), EventTriggerType::Deselect, d);
  selected_ = Ref<SceneObject>(object);
  ExecuteEvent(object, EventTriggerType::Select, d);
  selecting_ = false;
}

void EventSystem::RaycastAll(const PointerEventData& data, std::vector<RaycastResult>& results) {
  results.clear();
  for (BaseRaycaster* r : BaseRaycaster::All()) {
    if (!r->isActiveAndEnabled()) continue;
    // Marks where this raycaster's hits begin. If the first raycaster adds three hits and the
    // second two, the second's sit at 3 and 4 but get index 0 and 1.
    size_t first = results.size();
    r->Raycast(data, results);
    for (size_t i = first; i < results.size(); ++i) {
      results[i].module = r;
      results[i].index = static_cast<float>(i - first);
    }
  }
  std::sort(results.begin(), results.end(), RaycastComesFirst);
}

bool EventSystem::IsPointerOverObject(int pointerId) const {
  PointerEventData* data = GetPointerData(pointerId);
  return data && data->pointerEnter;
}

PointerEventData* EventSystem::GetPointerData(int pointerId) const {
  auto it = pointers_.find(pointerId);
  return it == pointers_.end() ? nullptr : it->second.get();
}

// Indexing the map creates an empty slot for an unknown id, and that empty slot is what marks the
// pointer as new. The shared pointer returned keeps the data alive while handlers run.
std::shared_ptr<PointerEventData> EventSystem::PointerFor(int pointerId, bool& created) {
  auto& slot = pointers_[pointerId];
  created = !slot;
  if (created) {
    slot = std::make_shared<PointerEventData>(this);
    slot->pointerId = pointerId;
  }
  return slot;
}

void EventSystem::Process() {
  // Creates the shared event data if Process runs before Awake has.
  if (!baseData_) Awake();
  if (selected_) {
    baseData_->Reset();
    ExecuteEvent(selected_.get(), EventTriggerType::UpdateSelected, *baseData_);
  }
  ProcessSelectionAndNavigation();

  const auto& touches = Input::touches();
  // Any touch takes over the frame, and the mouse is not processed at all.
  if (!touches.empty()) {
    for (const Touch& t : touches) ProcessTouch(t);
    // A finger that disappears without an end phase is treated as cancelled.
    std::vector<int> gone;
    // Ids from 0 up are fingers; the mouse is held as -1 and must not be cancelled here.
    for (int id : held_)
      if (id >= 0 && std::none_of(touches.begin(), touches.end(), [&](const Touch& t) { return t.fingerId == id; }))
        gone.push_back(id);
    for (int id : gone) CancelPointer(id);
    return;
  }
  // No touches this frame: fingers still held last frame are cancelled.
  std::vector<int> held;
  for (int id : held_)
    if (id >= 0) held.push_back(id);
  // The ids were copied out first, since each cancel changes held_.
  for (int id : held) CancelPointer(id);
  ProcessMouse();
}

void EventSystem::ProcessTouch(const Touch& touch) {
  bool created = false;
  auto holder = PointerFor(touch.fingerId, created);
  PointerEventData& data = *holder;
  data.Reset();
  const bool pressed = touch.phase == TouchPhase::Began;
  const bool released = touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled;
  // The data outlives a touch, so its stored position may belong to an earlier one. If that ended
  // at (100, 100) and a new press lands at (400, 300), the difference would be a false jump of
  // (300, 200).
  data.delta = created || pressed ? Vector2{0, 0} : touch.position - data.position;
  data.position = touch.position;
  data.button = PointerButton::Left;
  data.scrollDelta = Vector2{0, 0};
  RaycastAll(data, hits_);
  if (hits_.empty()) data.pointerCurrentRaycast.Clear();
  else data.pointerCurrentRaycast = hits_.front();

  if (pressed) {
    // A touch has no hover: entering happens with the press.
    held_.insert(touch.fingerId);
    ProcessPress(data, true, false);
  }
  // A cancelled touch still sends PointerUp and ends its drag, but can no longer click.
  if (touch.phase == TouchPhase::Canceled) data.eligibleForClick = false;
  if (released) {
    // The release comes before the exit, so the pressed object gets PointerUp while the finger
    // still counts as inside.
    ProcessPress(data, false, true);
    HandleEnterExit(data, nullptr);
    held_.erase(touch.fingerId);  // the data stays: the next press counts clicks from it
    return;
  }
  HandleEnterExit(data, data.currentObject());
  ProcessMoveAndDrag(data);
}

void EventSystem::ProcessMouse() {
  const Vector2 pos = Input::mousePosition();
  const bool left = Input::GetMouseButton(0), down = Input::GetMouseButtonDown(0), up = Input::GetMouseButtonUp(0);
  
  // Until then an idle mouse at (0, 0) causes no hover events.
  if (!mouseSeen_) {
    // The mouse takes part once a script or device has moved it or pressed a button.
    if (pos.x == 0 && pos.y == 0 && !left && !up && Input::wheel() == 0) return;
    mouseSeen_ = true;
  }
  bool created = false;
  auto holder = PointerFor(-1, created);
  PointerEventData& data = *holder;
  data.Reset();
  data.delta = created ? Vector2{0, 0} : pos - data.position;
  data.position = pos;
  data.button = PointerButton::Left;
  data.scrollDelta = Vector2{0, Input::wheel()};
  RaycastAll(data, hits_);
  if (hits_.empty()) data.pointerCurrentRaycast.Clear();
  else data.pointerCurrentRaycast = hits_.front();

  if (down) held_.insert(-1);
  // Press and release may fall in the same frame; the pointer then ends up not held, and
  // ProcessPress handles both in order.
  if (up) held_.erase(-1);
  ProcessPress(data, down, up);
  HandleEnterExit(data, data.currentObject());
  ProcessMoveAndDrag(data);
  if (data.IsScrolling()) ExecuteEventHierarchy(data.currentObject(), EventTriggerType::Scroll, data);
}

// Handles either edge of a press, or both in one call with the press first. The release half also
// serves CancelPointer.
void EventSystem::ProcessPress(PointerEventData& data, bool pressed, bool released) {
  // Handlers may destroy what the pointer is over: read it through its handle after each call.
  const Ref<SceneObject> overRef(data.currentObject());
  auto over = [&] { return overRef.get(); };
  if (pressed) {
    data.eligibleForClick = true;
    // Clears this frame's movement, so the press itself cannot start a drag.
    data.delta = Vector2{0, 0};
    data.dragging = false;
    // Restored at each press, because an InitializePotentialDrag handler may turn it off to let
    // the drag begin at the first movement.
    data.useDragThreshold = true;
    data.pressPosition = data.position;
    data.pointerPressRaycast = data.pointerCurrentRaycast;
    data.pressEventCamera = CameraOf(data.pointerCurrentRaycast);
    // Pressing somewhere else drops the selection; a selectable re-selects itself on its down.
    if (GetEventHandler(over(), EventTriggerType::Select) != selected_.get()) SetSelectedObject(nullptr, &data);
    // Sends any missing enter events before PointerDown, which matters for a touch, as it has no
    // earlier hover.
    HandleEnterExit(data, over());

    Ref<SceneObject> press(ExecuteEventHierarchy(over(), EventTriggerType::PointerDown, data));
    // When no object took the down event, the nearest click handler becomes the pressed object, so
    // objects that only handle clicks work too.
    if (!press) press = Ref<SceneObject>(GetEventHandler(over(), EventTriggerType::PointerClick));
    const double now = Time::unscaledTime();
    // Counts repeated presses on the same object, measured from press to press. With an interval
    // of 0.3, presses at 10.0, 10.2 and 10.9 count as 1, 2 and 1.
    if (press && press == data.lastPress && now - data.clickTime < multiClickInterval) ++data.clickCount;
    else data.clickCount = 1;
    data.clickTime = static_cast<float>(now);
    if (press) data.lastPress = press;
    data.pointerPress = press;
    data.rawPointerPress = overRef;
    // Looked up separately from the press, so a button inside a draggable parent can take the
    // press while the parent takes the drag.
    data.pointerDrag = Ref<SceneObject>(GetEventHandler(over(), EventTriggerType::Drag));
    if (data.pointerDrag) ExecuteEvent(data.pointerDrag.get(), EventTriggerType::InitializePotentialDrag, data);
  }
  if (released) {
    ExecuteEvent(data.pointerPress.get(), EventTriggerType::PointerUp, data);
    // A click needs the release to resolve to the object that was pressed; sliding off it before
    // letting go gives PointerUp alone.
    SceneObject* clickHandler = GetEventHandler(over(), EventTriggerType::PointerClick);
    if (data.pointerPress && data.pointerPress.get() == clickHandler && data.eligibleForClick)
      ExecuteEvent(data.pointerPress.get(), EventTriggerType::PointerClick, data);
    // Clicks run before the drag ends, so a receiver can tell a click that ends a drag.
    if (data.pointerDrag && data.dragging) ExecuteEventHierarchy(over(), EventTriggerType::Drop, data);
    data.eligibleForClick = false;
    data.pointerPress = nullptr;
    data.rawPointerPress = nullptr;
    // Runs before the drag fields are cleared, so the EndDrag handler still sees dragging as true
    // and pointerDrag set.
    if (data.pointerDrag && data.dragging) ExecuteEvent(data.pointerDrag.get(), EventTriggerType::EndDrag, data);
    data.dragging = false;
    data.pointerDrag = nullptr;
  }
}

void EventSystem::ProcessMoveAndDrag(PointerEventData& data) {
  if (!data.pointerDrag) return;
  if (!data.IsPointerMoving() && !data.dragging) return;
  if (!data.dragging &&
      PastThreshold(data.pressPosition, data.position, static_cast<float>(pixelDragThreshold), data.useDragThreshold)) {
    // The handler runs while dragging is still false. The frame that crosses the threshold sends
    // BeginDrag and then, further down, the first Drag.
    ExecuteEvent(data.pointerDrag.get(), EventTriggerType::BeginDrag, data);
    data.dragging = true;
  }
  // A drag held still sends no Drag events.
  if (!data.dragging || !data.IsPointerMoving()) return;
  // Dragging something else than the pressed object cancels the press.
  if (data.pointerPress && data.pointerPress != data.pointerDrag) {
    ExecuteEvent(data.pointerPress.get(), EventTriggerType::PointerUp, data);
    data.eligibleForClick = false;
    data.pointerPress = nullptr;
    data.rawPointerPress = nullptr;
  }
  ExecuteEvent(data.pointerDrag.get(), EventTriggerType::Drag, data);
}

// Moves the pointer's hover from the old object to the new one, with parents included. Going from
// Panel/A to Panel/B exits A and enters B, while Panel gets neither event.
void EventSystem::HandleEnterExit(PointerEventData& data, SceneObject* newEnterObject) {
  // The chains are taken before any handler runs: a handler may destroy objects on them.
  const Ref<SceneObject> newEnter(newEnterObject);
  // With no new object, or with the old one gone, everything recorded as hovered is exited. The
  // list is swapped out first, so handlers see it already empty.
  if (!newEnter || !data.pointerEnter) {
    std::vector<Ref<SceneObject>> hovered;
    hovered.swap(data.hovered);
    for (auto& h : hovered) ExecuteEvent(h.get(), EventTriggerType::PointerExit, data);
    if (!newEnter) {
      data.pointerEnter = nullptr;
      return;
    }
  }
  if (data.pointerEnter == newEnter) return;
  Transform* common = CommonRoot(data.pointerEnter.get(), newEnter.get());
  std::vector<Ref<SceneObject>> exits, enters;
  if (SceneObject* old = data.pointerEnter.get())
    for (Transform* t = old->transform(); t && t != common; t = t->parent()) exits.emplace_back(t->sceneObject());
  for (Transform* t = newEnter->transform(); t && t != common; t = t->parent()) enters.emplace_back(t->sceneObject());
  for (auto& o : exits) {
    ExecuteEvent(o.get(), EventTriggerType::PointerExit, data);
    // Drops the exited object along with any entries whose objects have been destroyed.
    std::erase_if(data.hovered, [&](const Ref<SceneObject>& r) { return r == o || !r; });
  }
  // Changed between the two loops: exit handlers still see the old object, enter handlers the new
  // one.
  data.pointerEnter = newEnter;
  data.enterEventCamera = CameraOf(data.pointerCurrentRaycast);
  for (auto& o : enters) {
    if (!o) continue;
    ExecuteEvent(o.get(), EventTriggerType::PointerEnter, data);
    data.hovered.push_back(o);
  }
}

void EventSystem::ProcessSelectionAndNavigation() {
  if (!sendNavigationEvents || !selected_) return;
  Vector2 move{0, 0};
  // Opposite keys pressed in the same frame cancel out, and no Move is sent.
  if (Input::GetKeyDown("left")) move.x -= 1;
  if (Input::GetKeyDown("right")) move.x += 1;
  if (Input::GetKeyDown("up")) move.y += 1;
  if (Input::GetKeyDown("down")) move.y -= 1;
  if (move.x != 0 || move.y != 0) {
    axisData_->Reset();
    axisData_->moveVector = move;
    // A tie goes to the horizontal axis: right and up together give (1, 1), which becomes Right.
    if (std::abs(move.x) >= std::abs(move.y)) axisData_->moveDir = move.x > 0 ? MoveDirection::Right : MoveDirection::Left;
    else axisData_->moveDir = move.y > 0 ? MoveDirection::Up : MoveDirection::Down;
    ExecuteEvent(selected_.get(), EventTriggerType::Move, *axisData_);
  }
  if (Input::GetKeyDown(submitKey)) {
    baseData_->Reset();
    // The selection is read again for each event, so if Move changed it, Submit in the same frame
    // goes to the new object.
    ExecuteEvent(selected_.get(), EventTriggerType::Submit, *baseData_);
  }
  if (Input::GetKeyDown(cancelKey)) {
    baseData_->Reset();
    ExecuteEvent(selected_.get(), EventTriggerType::Cancel, *baseData_);
  }
}

// Closes an open press as a release without a click, then exits everything hovered. An unknown id
// has no data and is ignored.
void EventSystem::CancelPointer(int pointerId) {
  held_.erase(pointerId);
  auto it = pointers_.find(pointerId);
  if (it == pointers_.end()) return;
  auto holder = it->second;  // keep the data alive while its handlers run
  holder->eligibleForClick = false;
  ProcessPress(*holder, false, true);
  HandleEnterExit(*holder, nullptr);
}

}  // namespace engine
