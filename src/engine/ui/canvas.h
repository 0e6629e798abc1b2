#pragma once
// The root of a UI tree, and the scaler that maps a reference resolution onto the screen.
#include "engine/core/component.h"
#include "engine/core/math/vector2.h"

namespace engine {

class Canvas : public Behaviour {
 public:
  enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  int sortingOrder = 0;
  float planeDistance = 100;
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

  // The factor by which reference units become screen pixels.
  float ScaleFactor() const;
};

}  // namespace engine
