/*
 * Converts points by way of the camera's pixel rectangle: viewport units are scaled to pixels
 * first, and only the pixel forms deal with the projection. z passes through the viewport and
 * screen conversions unchanged, as the distance ahead of the camera.
 */
#include "engine/render/camera_space.h"

#include <cmath>

#include "engine/core/transform.h"

namespace engine::CameraSpace {

Vector3 ScreenToWorldPoint(const Camera& camera, Vector3 screen) {
  const Rect r = camera.pixelRect();
  const float nx = r.width > 0 ? (screen.x - r.x) / r.width * 2 - 1 : 0;
  const float ny = r.height > 0 ? (screen.y - r.y) / r.height * 2 - 1 : 0;
  const float aspect = camera.aspect();
  Vector3 local;
  if (camera.orthographic) {
    local = {nx * camera.orthographicSize * aspect, ny * camera.orthographicSize, screen.z};
  } else {
    const float t = std::tan(camera.fieldOfView * 0.5f * Mathf::Deg2Rad);
    // A perspective view widens with distance, so x and y scale with z: at 90 degrees t is 1, and
    // ny 0.5 at distance 10 is 5 units up. At z 0 every pixel gives the camera's own position.
    local = {nx * t * aspect * screen.z, ny * t * screen.z, screen.z};
  }
  return camera.transform()->localToWorldMatrix().MultiplyPoint3x4(local);
}

Vector3 ScreenToViewportPoint(const Camera& camera, Vector3 screen) {
  const Rect r = camera.pixelRect();
  // An empty rectangle yields 0 on that axis instead of a division by zero.
  return {r.width > 0 ? (screen.x - r.x) / r.width : 0, r.height > 0 ? (screen.y - r.y) / r.height : 0, screen.z};
}

Vector3 ViewportToScreenPoint(const Camera& camera, Vector3 viewport) {
  const Rect r = camera.pixelRect();
  return {r.x + viewport.x * r.width, r.y + viewport.y * r.height, viewport.z};
}

Vector3 WorldToViewportPoint(const Camera& camera, Vector3 world) {
  return ScreenToViewportPoint(camera, camera.WorldToScreenPoint(world));
}

Vector3 ViewportToWorldPoint(const Camera& camera, Vector3 viewport) {
  return ScreenToWorldPoint(camera, ViewportToScreenPoint(camera, viewport));
}

Ray ScreenPointToRay(const Camera& camera, Vector2 screen) {
  Ray ray;
  camera.ScreenPointToRay(screen, ray.origin, ray.direction);
  return ray;
}

Ray ViewportPointToRay(const Camera& camera, Vector3 viewport) {
  // The viewport's z is dropped, since a ray needs only the pixel.
  return ScreenPointToRay(camera, Vector2(ViewportToScreenPoint(camera, viewport)));
}

}  // namespace engine::CameraSpace
