#pragma once
// Conversions between screen pixels, viewport units and the world for a camera, beside the ones the
// camera itself carries; the room's grid, panning and the facade work in all three spaces.
#include "engine/core/math/vector3.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"

namespace engine::CameraSpace {

// screen.z is the distance in front of the camera.
Vector3 ScreenToWorldPoint(const Camera& camera, Vector3 screen);
// Viewport: (0, 0) bottom-left to (1, 1) top-right of the camera's rectangle; z as for the screen.
Vector3 WorldToViewportPoint(const Camera& camera, Vector3 world);
Vector3 ViewportToWorldPoint(const Camera& camera, Vector3 viewport);
Vector3 ViewportToScreenPoint(const Camera& camera, Vector3 viewport);
Vector3 ScreenToViewportPoint(const Camera& camera, Vector3 screen);
Ray ScreenPointToRay(const Camera& camera, Vector2 screen);
Ray ViewportPointToRay(const Camera& camera, Vector3 viewport);

}  // namespace engine::CameraSpace
