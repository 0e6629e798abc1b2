#pragma once
// The event system of a scene: turns this frame's touches, mouse, wheel and keys into pointer,
// selection and navigation events on the objects the raycasters find. It runs in its own Update
// (frame step 3, in creation order, after input became current in step 1). The most recently
// enabled event system is the current one; disabling it hands over to the one before.
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/event_data.h"
#include "engine/ui/event_handlers.h"

namespace engine {

class EventSystem : public Behaviour {
 public:
  static EventSystem* current();

  // Object selected when the system starts.
  Ref<SceneObject> firstSelectedObject;
  bool sendNavigationEvents = true;
  // Movement in pixels after which a press becomes a drag.
  int pixelDragThreshold = 10;
  // Presses on the same object closer than this in seconds count up the click count.
  float multiClickInterval = 0.3f;
  // Key names for navigation and submit (Engine.Input key names).
  std::string submitKey = "return";
  std::string cancelKey = "escape";

  SceneObject* currentSelectedObject() const { return selected_.get(); }
  bool alreadySelecting() const { return selecting_; }
  // Deselects the previous object and selects this one (null clears). Ignored while selecting.
  void SetSelectedObject(SceneObject* object, BaseEventData* data = nullptr);

  // Every enabled raycaster's hits at data.position, front-most first.
  void RaycastAll(const PointerEventData& data, std::vector<RaycastResult>& results);
  // True when the pointer (a finger id, or -1 for the mouse) is over an object that took its enter.
  bool IsPointerOverObject(int pointerId = -1) const;
  // The pointer data of a pointer seen this or an earlier frame; null if none.
  PointerEventData* GetPointerData(int pointerId) const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Start() override;
  void Update() override;

  // One frame of input processing; Update calls it. Public for tools that step it by hand.
  void Process();

 private:
  std::shared_ptr<PointerEventData> PointerFor(int pointerId, bool& created);
  void ProcessTouch(const struct Touch& touch);
  void ProcessMouse();
  void ProcessPress(PointerEventData& data, bool pressed, bool released);
  void ProcessMoveAndDrag(PointerEventData& data);
  void HandleEnterExit(PointerEventData& data, SceneObject* newEnter);
  void ProcessSelectionAndNavigation();
  // Ends a held pointer without a click: up, end of drag, exit.
  void CancelPointer(int pointerId);

  Ref<SceneObject> selected_;
  bool selecting_ = false;
  std::unordered_map<int, std::shared_ptr<PointerEventData>> pointers_;
  std::unordered_set<int> held_;  // fingers down (and the mouse, -1, while its button is)
  std::vector<RaycastResult> hits_;  // reused every raycast
  std::shared_ptr<BaseEventData> baseData_;
  std::shared_ptr<AxisEventData> axisData_;
  bool mouseSeen_ = false;
};

}  // namespace engine
