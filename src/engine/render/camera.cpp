/*
 * Turns a camera's settings and transform into a pixel viewport, matrices and conversions between
 * world and screen. The viewport comes first: the aspect derives from it and the projection from
 * the aspect, so the size of a target texture shapes the projection as well as the pixel
 * coordinates.
 */
#include "engine/render/camera.h"

#include <algorithm>

#include "engine/core/screen.h"
#include "engine/core/transform.h"
#include "engine/render/render_texture.h"
#include "engine/render/screen_capture.h"

namespace engine {

RenderTexture* Camera::targetTexture() const { return targetTexture_.get(); }
void Camera::SetTargetTexture(RenderTexture* texture) { targetTexture_ = Ref<RenderTexture>(texture); }

bool Camera::Render() {
  ScreenCapture* capture = ScreenCapture::Current();
  return capture && capture->renderer().RenderCamera(capture->world(), *this);
}

Rect Camera::pixelRect() const {
  const RenderTexture* target = targetTexture_.get();
  const float w = float(target ? target->width() : Screen::width()), h = float(target ? target->height() : Screen::height());
  // The edges are clamped, not the size: on a width of 800 pixels, x -0.5 with width 1 gives edges
  // 0 and 400, so 400 pixels remain.
  const float x0 = std::clamp(rect.x, 0.f, 1.f) * w, y0 = std::clamp(rect.y, 0.f, 1.f) * h;
  const float x1 = std::clamp(rect.x + rect.width, 0.f, 1.f) * w, y1 = std::clamp(rect.y + rect.height, 0.f, 1.f) * h;
  return Rect{x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

float Camera::aspect() const {
  const Rect r = pixelRect();
  return r.height > 0 ? r.width / r.height : 1;
}

Matrix4x4 Camera::projectionMatrix() const {
  if (orthographic) {
    // orthographicSize is half the visible height: size 5 at aspect 1.6 shows 16 by 10 units.
    const float h = orthographicSize, w = orthographicSize * aspect();
    return Matrix4x4::Ortho(-w, w, -h, h, nearClipPlane, farClipPlane);
  }
  return Matrix4x4::Perspective(fieldOfView, aspect(), nearClipPlane, farClipPlane);
}

Matrix4x4 Camera::worldToCameraMatrix() const {
  // View space looks down -z; the camera's transform looks down +z.
  return Matrix4x4::Scale(Vector3{1, 1, -1}) * transform()->worldToLocalMatrix();
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
  const Vector3 view = worldToCameraMatrix().MultiplyPoint3x4(world);
  const Vector4 clip = projectionMatrix() * Vector4{view.x, view.y, view.z, 1};
  const float w = clip.w != 0 ? clip.w : 1;
  const Rect r = pixelRect();
  // Clip -1..1 becomes 0..1 of the viewport: 0.5 in one 800 pixels wide lands 600 from its left
  // edge. View z is negative ahead of the camera, hence the minus.
  return Vector3{r.x + (clip.x / w + 1) * 0.5f * r.width, r.y + (clip.y / w + 1) * 0.5f * r.height, -view.z};
}

void Camera::ScreenPointToRay(const Vector2& screen, Vector3& origin, Vector3& direction) const {
  const Rect r = pixelRect();
  // Pixels map to -1..1; an empty viewport cannot be divided by, so its centre stands for every
  // point.
  const float nx = r.width > 0 ? (screen.x - r.x) / r.width * 2 - 1 : 0;
  const float ny = r.height > 0 ? (screen.y - r.y) / r.height * 2 - 1 : 0;
  const Matrix4x4& toWorld = transform()->localToWorldMatrix();
  if (orthographic) {
    const Vector3 local{nx * orthographicSize * aspect(), ny * orthographicSize, 0};
    origin = toWorld.MultiplyPoint3x4(local);
    direction = toWorld.MultiplyVector(Vector3{0, 0, 1}).normalized();
    return;
  }
  // Half the view's height at distance 1, so the local direction below keeps z at 1 before it is
  // normalized.
  const float t = std::tan(fieldOfView * 0.5f * 3.14159265f / 180.f);
  origin = transform()->position();
  direction = toWorld.MultiplyVector(Vector3{nx * t * aspect(), ny * t, 1}).normalized();
}

}  // namespace engine
