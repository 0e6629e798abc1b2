#pragma once
// A raycaster finds what a pointer is over. Every enabled raycaster takes part in the event system's
// raycasts; the system merges and sorts their hits (front-most first).
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/event_data.h"

namespace engine {

class ScreenProjector;

class BaseRaycaster : public Behaviour {
 public:
  // The camera its rays come from; null for screen-space UI, whose world coordinates are pixels.
  virtual const ScreenProjector* eventCamera() const { return nullptr; }
  // Appends the hits at data.position to `results`.
  virtual void Raycast(const PointerEventData& data, std::vector<RaycastResult>& results) = 0;
  // Higher draws in front. Screen-overlay canvases rank above every camera.
  virtual float eventCameraDepth() const { return 0; }
  virtual int sortOrderPriority() const { return 0; }
  virtual int renderOrderPriority() const { return 0; }

  // Enabled raycasters in the order they were enabled.
  static const std::vector<BaseRaycaster*>& All();

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
};

// The event system's order of hits: true when a is in front of b.
bool RaycastComesFirst(const RaycastResult& a, const RaycastResult& b);

}  // namespace engine
