#pragma once
// The raycaster of a canvas: finds the graphics under a pointer, front-most first, applying each
// graphic's filters (raycast target, masks, canvas groups). On a screen-space canvas without a camera
// it keeps the graphics' screen rectangles in a flat array, refreshed for the transforms that changed
// and rebuilt when the drawing order changed, so a raycast is one pass over packed rectangles.
#include <vector>

#include "engine/core/math/rect.h"
#include "engine/ui/base_raycaster.h"

namespace engine {

class Canvas;
class Transform;
class Graphic;
class ScreenProjector;

class GraphicRaycaster : public BaseRaycaster {
 public:
  enum class BlockingObjects { None = 0, TwoD = 1, ThreeD = 2, All = 3 };
  // Skips graphics turned away from the viewer.
  bool ignoreReversedGraphics = true;
  // Physics colliders in front of a camera canvas's graphics hide them.
  BlockingObjects blockingObjects = BlockingObjects::None;
  int blockingMask = ~0;

  Canvas* canvas() const;
  const ScreenProjector* eventCamera() const override;

  void Raycast(const PointerEventData& data, std::vector<RaycastResult>& results) override;
  float eventCameraDepth() const override;
  int sortOrderPriority() const override;
  int renderOrderPriority() const override;

 private:
  void Collect(const PointerEventData& data, Canvas* c, const ScreenProjector* camera);
  bool SameList(Canvas* c, const std::vector<Graphic*>& list) const;
  void UpdateCache(Canvas* c, const std::vector<Graphic*>& list);
  void RebuildCache(Canvas* c, const std::vector<Graphic*>& list);
  void Refresh(size_t i);

  // Parallel arrays: the loop over rectangles touches nothing else.
  struct Box {
    float x0, y0, x1, y1;  // screen bounds, closed
  };
  std::vector<Box> rects_;
  std::vector<Graphic*> graphics_;
  std::vector<const Transform*> transforms_;
  std::vector<unsigned long long> counts_;  // each transform's change count when its rectangle was taken
  unsigned long long stamp_ = ~0ull;
  const Graphic* const* listData_ = nullptr;
  long long orderVersion_ = -1;
  int screenW_ = -1, screenH_ = -1;
  std::vector<Graphic*> candidates_;
};

}  // namespace engine
