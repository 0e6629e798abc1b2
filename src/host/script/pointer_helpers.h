#pragma once
// Small pointer-input components for the scripts: a tap on empty space, passing pointer events down to
// the objects beneath an overlay, and an invisible raycast target.
#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/event_data.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/graphic.h"

namespace engine {
class BaseRaycaster;
class EventSystem;
class Transform;
}  // namespace engine

namespace Common::Utils {

// Sends the registered script event when a press begins where no object on the "UI" layer is hit.
class EventTriggerEmptyListener : public engine::Behaviour {
 public:
  engine::Ref<engine::BaseRaycaster> RaycastInCanvas;
  engine::EventSystem* eventSystem = nullptr;
  std::function<void()> callback;
  std::function<void()> clickCallback;

  void RegisterEvent(int code);
  void RegisterClickEvent(int code);
  // Raycasts at the pointer; calls `callback` when nothing on the UI layer is hit. Always true.
  bool CheckGuiRaycastObjects();
  void Start() override;
  void Update() override;
  void OnApplicationQuit() override { callback = nullptr; }
};

// Passes pointer down, up and click on to at most `depth` objects beneath (at least one).
class PassEventHander : public engine::Behaviour,
                        public engine::PointerDownHandler,
                        public engine::PointerUpHandler,
                        public engine::PointerClickHandler {
 public:
  std::vector<engine::Ref<engine::SceneObject>> filter;
  bool isUI = false;
  int depth = 1;

  void OnPointerDown(engine::PointerEventData& d) override { PassEvent(d, engine::EventTriggerType::PointerDown); }
  void OnPointerUp(engine::PointerEventData& d) override { PassEvent(d, engine::EventTriggerType::PointerUp); }
  void OnPointerClick(engine::PointerEventData& d) override { PassEvent(d, engine::EventTriggerType::PointerClick); }
  void PassEvent(engine::PointerEventData& data, engine::EventTriggerType kind);
};

class EngineObjectExtend {
 public:
  static bool IsNull(const engine::Object* object) { return !object || object->destroyRequested(); }
  static bool IsNull(const engine::Transform* transform);
};

}  // namespace Common::Utils

namespace Common::UI {

// Draws nothing, but catches raycasts like any visible element.
class EmptyRaycast : public engine::EmptyGraphic {};

}  // namespace Common::UI
