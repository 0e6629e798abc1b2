#pragma once
// What an event carries to its handlers: the pointer's state for pointer events, the move direction
// for navigation, and the raycast hit an event is about. Event data is shared (scripts may keep it).
#include <memory>
#include <vector>

#include "engine/core/math/vector2.h"
#include "engine/core/math/vector3.h"
#include "engine/core/scene_object.h"

namespace engine {

class SceneObject;
class EventSystem;
class BaseRaycaster;
class ScreenProjector;

// One hit of a raycast, in the order the event system sorts hits (front-most first).
struct RaycastResult {
  Ref<SceneObject> sceneObject;
  BaseRaycaster* module = nullptr;  // the raycaster that produced it
  float distance = 0;               // from the event camera (0 on an overlay canvas)
  float index = 0;                  // position in its raycaster's own result list
  int depth = 0;                    // draw order within its canvas; later draws are in front
  int sortingLayer = 0;
  int sortingOrder = 0;
  Vector3 worldPosition{0, 0, 0};
  Vector3 worldNormal{0, 0, 0};
  Vector2 screenPosition{0, 0};
  int displayIndex = 0;

  bool isValid() const { return module != nullptr && sceneObject.get() != nullptr; }
  void Clear() { *this = RaycastResult{}; }
};

class BaseEventData : public std::enable_shared_from_this<BaseEventData> {
 public:
  explicit BaseEventData(EventSystem* eventSystem) : eventSystem_(eventSystem) {}
  virtual ~BaseEventData() = default;

  EventSystem* eventSystem() const { return eventSystem_; }
  SceneObject* selectedObject() const;
  void SetSelectedObject(SceneObject* object);
  // A handler that consumed the event marks it used.
  bool used() const { return used_; }
  void Use() { used_ = true; }
  void Reset() { used_ = false; }

 private:
  EventSystem* eventSystem_;
  bool used_ = false;
};

enum class PointerButton { Left = 0, Right = 1, Middle = 2 };

class PointerEventData : public BaseEventData {
 public:
  using BaseEventData::BaseEventData;

  int pointerId = -1;          // finger id for touches; -1 left, -2 right, -3 middle mouse button
  Vector2 position{0, 0};      // screen pixels, origin at the lower left
  Vector2 delta{0, 0};         // movement since the last frame
  Vector2 pressPosition{0, 0}; // where the press began
  Vector2 scrollDelta{0, 0};
  float clickTime = 0;         // time of the last click, for counting double clicks
  int clickCount = 0;
  bool eligibleForClick = false;
  bool useDragThreshold = true;
  bool dragging = false;
  PointerButton button = PointerButton::Left;

  Ref<SceneObject> pointerEnter;     // the object under the pointer that took the enter event
  Ref<SceneObject> pointerPress;     // the object that took the down event (or will take the click)
  Ref<SceneObject> rawPointerPress;  // the object under the press, whether or not it handles it
  Ref<SceneObject> lastPress;
  Ref<SceneObject> pointerDrag;      // the object that takes drag events
  RaycastResult pointerCurrentRaycast;  // the front-most hit now
  RaycastResult pointerPressRaycast;    // the front-most hit at the press
  std::vector<Ref<SceneObject>> hovered;  // every object the pointer is inside, by enter order
  // The camera of the raycaster that found the press / the entered object; null for screen-space
  // canvases, whose UI world coordinates are screen pixels.
  const ScreenProjector* pressEventCamera = nullptr;
  const ScreenProjector* enterEventCamera = nullptr;

  bool IsPointerMoving() const { return delta.sqrMagnitude() > 0; }
  bool IsScrolling() const { return scrollDelta.sqrMagnitude() > 0; }
  SceneObject* currentObject() const { return pointerCurrentRaycast.sceneObject.get(); }
};

enum class MoveDirection { Left = 0, Up = 1, Right = 2, Down = 3, None = 4 };

class AxisEventData : public BaseEventData {
 public:
  using BaseEventData::BaseEventData;
  Vector2 moveVector{0, 0};
  MoveDirection moveDir = MoveDirection::None;
};

}  // namespace engine
