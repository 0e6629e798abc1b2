#pragma once
// The root of a UI tree, and the scaler that maps a reference resolution onto the screen. A root canvas in
// a screen-space mode sizes its rectangle to the screen divided by the scale factor and scales itself by
// that factor, so the world coordinates of its UI are screen pixels (camera mode places its UI the same way:
// the camera sees the canvas filling the screen). In its late update (and whenever a renderer or test asks)
// it runs the pending rebuilds of its tree: layout controllers first, then graphics.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math/vector2.h"
#include "engine/core/object.h"
#include "engine/ui/ui_behaviour.h"

namespace engine {

class Graphic;
class ScreenProjector;
class UiRect;

class Canvas : public UiBehaviour {
 public:
  enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  int sortingOrder = 0;
  int sortingLayer = 0;
  float planeDistance = 100;
  // A nested canvas sorts by its own order only when this is set; otherwise it draws with its parent.
  bool overrideSorting = false;
  // Vertex channels beyond position, colour and uv that reach the shaders of this canvas's graphics.
  enum ShaderChannels { kTexCoord1 = 1, kTexCoord2 = 2, kTexCoord3 = 4, kNormal = 8, kTangent = 16 };
  int additionalShaderChannels = 0;
  // The camera of camera and world modes (the render folder's camera implements ScreenProjector).
  const ScreenProjector* worldCamera = nullptr;

  ~Canvas() override;

  bool isRootCanvas() const;
  Canvas* rootCanvas() const;
  // The scale factor of the root canvas's scaler (1 without one).
  float scaleFactor() const;
  // The sorting order that counts for this canvas: its own when root or overriding, else its parent's.
  int renderOrder() const;
  // The camera raycasts and conversions use: null for overlay, and for camera mode without a camera.
  const ScreenProjector* eventCamera() const;

  // The graphics this canvas draws, back to front (a nested canvas keeps its own list).
  const std::vector<Graphic*>& graphics() const;

  // Bumped each time the drawing list is rebuilt: a raycaster caching per-graphic data compares it after
  // calling graphics().
  unsigned long long orderVersion() const { return orderVersion_; }

  // Runs pending layout and graphic rebuilds of this canvas tree now.
  void UpdateLayout();
  // Queues a rectangle whose layout controllers must run, and a graphic whose geometry must be rebuilt.
  void QueueLayoutRebuild(UiRect* rect);
  void QueueGraphicRebuild(Graphic* graphic);
  // The drawing order must be recomputed (graphics added, removed, reordered, enabled or disabled).
  void MarkOrderDirty() { orderDirty_ = true; }

  // Statistics of the last UpdateLayout, for tests and benchmarks.
  struct RebuildStats {
    int layouts = 0;
    int graphics = 0;
  };
  const RebuildStats& lastRebuild() const { return lastRebuild_; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;
  void OnDestroy() override;
  void OnCanvasHierarchyChanged() override;

 private:
  void FitRootToScreen();
  void RebuildOrder() const;
  void InvalidateTree();

  std::vector<Ref<UiRect>> layoutQueue_;
  std::vector<Ref<Graphic>> graphicQueue_;
  mutable std::vector<Graphic*> graphics_;
  mutable bool orderDirty_ = true;
  mutable unsigned long long orderVersion_ = 0;
  RebuildStats lastRebuild_;
  int fittedWidth_ = -1, fittedHeight_ = -1;
  float fittedScale_ = -1;
  Vector2 fittedPivot_{-1, -1};
};

class CanvasScaler : public Behaviour {
 public:
  enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1, ConstantPhysicalSize = 2 };
  enum class MatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };
  ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
  Vector2 referenceResolution{1080, 1920};
  MatchMode screenMatchMode = MatchMode::MatchWidthOrHeight;
  // 0 matches width, 1 matches height.
  float matchWidthOrHeight = 0;
  // Constant pixel size: the factor itself.
  float scaleFactor = 1;
  // Constant physical size: reference dots per inch of the art, and the fallback when the screen has none.
  float defaultSpriteDPI = 96;
  float fallbackScreenDPI = 96;

  // The factor by which reference units become screen pixels.
  float ScaleFactor() const;
};

}  // namespace engine
