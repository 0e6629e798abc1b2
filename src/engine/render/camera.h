#pragma once
// A camera: what part of the world it sees (orthographic size or field of view, from its transform),
// which layers (culling mask), where on the screen (viewport rectangle, 0..1), what it clears to, and in
// which order it draws among the others (depth, lower first).
#include "engine/core/component.h"
#include "engine/core/math/color.h"
#include "engine/core/math/matrix4x4.h"
#include "engine/core/math/rect.h"
#include "engine/ui/ui_geometry.h"

namespace engine {

class RenderTexture;

class Camera : public Behaviour, public ScreenProjector {
 public:
  enum class ClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };
  bool orthographic = true;
  float orthographicSize = 5;
  float fieldOfView = 60;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  ClearFlags clearFlags = ClearFlags::SolidColor;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
  int cullingMask = -1;  // every layer
  float depth = 0;
  Rect rect{0, 0, 1, 1};
  // Draws into this texture instead of the screen (viewport and aspect from its size); null: the screen.
  RenderTexture* targetTexture() const;
  void SetTargetTexture(RenderTexture* texture);
  // Draws this camera now, into its target (through the running engine's renderer); false when nothing
  // can draw.
  bool Render();

  // The viewport in screen pixels (origin bottom-left), clamped to the screen.
  Rect pixelRect() const;
  float aspect() const;
  Matrix4x4 projectionMatrix() const;
  // World to the camera's view space (looking down its forward axis, as the transform sets it).
  Matrix4x4 worldToCameraMatrix() const;
  bool Sees(int layer) const { return (cullingMask >> (layer & 31)) & 1; }

  // Screen pixels, origin bottom-left; z is the distance in front of the camera.
  Vector3 WorldToScreenPoint(const Vector3& world) const override;
  void ScreenPointToRay(const Vector2& screen, Vector3& origin, Vector3& direction) const override;

 private:
  Ref<RenderTexture> targetTexture_;
};

}  // namespace engine
