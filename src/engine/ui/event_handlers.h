#pragma once
// Event data and the handler interfaces through which the event system reaches UI components. A
// component implements the interfaces of the events it wants; the event system finds them with
// dynamic_cast on the components of the object under the pointer (or its nearest ancestor that has one).
#include <vector>

#include "engine/core/math/vector2.h"
#include "engine/core/math/vector3.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"

namespace engine {

class SceneObject;
class ScreenProjector;
class BaseRaycaster;

// One hit of a raycast: the object hit, who found it, and where it sorts.
struct RaycastResult {
  Ref<SceneObject> sceneObject;
  BaseRaycaster* module = nullptr;
  float distance = 0;
  int index = 0;
  int depth = 0;
  int sortingLayer = 0;
  int sortingOrder = 0;
  Vector3 worldPosition{0, 0, 0};
  Vector3 worldNormal{0, 0, 0};
  Vector2 screenPosition{0, 0};
  bool isValid() const { return sceneObject != nullptr; }
  void Clear() { *this = RaycastResult{}; }
};

class BaseEventData {
 public:
  virtual ~BaseEventData() = default;
  bool used() const { return used_; }
  void Use() { used_ = true; }
  void Reset() { used_ = false; }
  Ref<SceneObject> selectedObject;

 private:
  bool used_ = false;
};

class PointerEventData : public BaseEventData {
 public:
  enum class InputButton { Left = 0, Right = 1, Middle = 2 };
  int pointerId = -1;
  Vector2 position{0, 0};
  Vector2 delta{0, 0};
  Vector2 pressPosition{0, 0};
  Vector2 scrollDelta{0, 0};
  int clickCount = 0;
  float clickTime = 0;
  InputButton button = InputButton::Left;
  bool eligibleForClick = false;
  bool dragging = false;
  bool useDragThreshold = true;
  Ref<SceneObject> pointerEnter;
  Ref<SceneObject> pointerPress;
  Ref<SceneObject> rawPointerPress;
  Ref<SceneObject> lastPress;
  Ref<SceneObject> pointerDrag;
  RaycastResult pointerCurrentRaycast;
  RaycastResult pointerPressRaycast;
  std::vector<Ref<SceneObject>> hovered;
  // Null for screen-space canvases, whose UI world coordinates are screen pixels.
  const ScreenProjector* pressEventCamera = nullptr;
  const ScreenProjector* enterEventCamera = nullptr;

  bool IsPointerMoving() const { return delta.sqrMagnitude() > 0; }
  bool IsScrolling() const { return scrollDelta.sqrMagnitude() > 0; }
};

enum class MoveDirection { Left = 0, Up = 1, Right = 2, Down = 3, None = 4 };

class AxisEventData : public BaseEventData {
 public:
  Vector2 moveVector{0, 0};
  MoveDirection moveDir = MoveDirection::None;
};

class IEventHandler {
 public:
  virtual ~IEventHandler() = default;
};

class IPointerEnterHandler : public virtual IEventHandler { public: virtual void OnPointerEnter(PointerEventData& e) = 0; };
class IPointerExitHandler : public virtual IEventHandler { public: virtual void OnPointerExit(PointerEventData& e) = 0; };
class IPointerDownHandler : public virtual IEventHandler { public: virtual void OnPointerDown(PointerEventData& e) = 0; };
class IPointerUpHandler : public virtual IEventHandler { public: virtual void OnPointerUp(PointerEventData& e) = 0; };
class IPointerClickHandler : public virtual IEventHandler { public: virtual void OnPointerClick(PointerEventData& e) = 0; };
class IInitializePotentialDragHandler : public virtual IEventHandler {
 public:
  virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
class IBeginDragHandler : public virtual IEventHandler { public: virtual void OnBeginDrag(PointerEventData& e) = 0; };
class IDragHandler : public virtual IEventHandler { public: virtual void OnDrag(PointerEventData& e) = 0; };
class IEndDragHandler : public virtual IEventHandler { public: virtual void OnEndDrag(PointerEventData& e) = 0; };
class IDropHandler : public virtual IEventHandler { public: virtual void OnDrop(PointerEventData& e) = 0; };
class IScrollHandler : public virtual IEventHandler { public: virtual void OnScroll(PointerEventData& e) = 0; };
class IUpdateSelectedHandler : public virtual IEventHandler { public: virtual void OnUpdateSelected(BaseEventData& e) = 0; };
class ISelectHandler : public virtual IEventHandler { public: virtual void OnSelect(BaseEventData& e) = 0; };
class IDeselectHandler : public virtual IEventHandler { public: virtual void OnDeselect(BaseEventData& e) = 0; };
class IMoveHandler : public virtual IEventHandler { public: virtual void OnMove(AxisEventData& e) = 0; };
class ISubmitHandler : public virtual IEventHandler { public: virtual void OnSubmit(BaseEventData& e) = 0; };
class ICancelHandler : public virtual IEventHandler { public: virtual void OnCancel(BaseEventData& e) = 0; };

// What the controls need from the current event system, without depending on it: the event system
// fills these in when it becomes current and clears them when it goes away. Null: no event system.
struct EventSystemHooks {
  void (*setSelected)(SceneObject* selected) = nullptr;
  SceneObject* (*currentSelected)() = nullptr;
  // Pixels a press must travel before a drag begins.
  int (*dragThreshold)() = nullptr;

  static EventSystemHooks& Current();
};

}  // namespace engine
