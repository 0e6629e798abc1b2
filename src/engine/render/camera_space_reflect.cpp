// The camera's space conversions for scripts: members of Engine.Camera added beside the camera's own.
#include <memory>

#include "engine/lua/bind.h"
#include "engine/render/camera_space.h"

namespace engine {
namespace {

// These functions take the camera as their first parameter, which lets the registration below bind
// them as members of the script type. They hold no logic of their own: a change to a conversion
// belongs in CameraSpace, where C++ callers get it too.
float Aspect(Camera& c) { return c.aspect(); }
Vector3 ScreenToWorld(Camera& c, Vector3 p) { return CameraSpace::ScreenToWorldPoint(c, p); }
Vector3 WorldToViewport(Camera& c, Vector3 p) { return CameraSpace::WorldToViewportPoint(c, p); }
Vector3 ViewportToWorld(Camera& c, Vector3 p) { return CameraSpace::ViewportToWorldPoint(c, p); }
Vector3 ViewportToScreen(Camera& c, Vector3 p) { return CameraSpace::ViewportToScreenPoint(c, p); }
Vector3 ScreenToViewport(Camera& c, Vector3 p) { return CameraSpace::ScreenToViewportPoint(c, p); }
// Accepts a Vector3 but uses only x and y, so a script can pass a screen point with a depth in it.
// The ray is returned in shared ownership and lives as long as something holds it.
std::shared_ptr<Ray> ScreenRay(Camera& c, Vector3 p) {
  return std::make_shared<Ray>(CameraSpace::ScreenPointToRay(c, Vector2(p)));
}
std::shared_ptr<Ray> ViewportRay(Camera& c, Vector3 p) {
  return std::make_shared<Ray>(CameraSpace::ViewportPointToRay(c, p));
}

}  // namespace

// The aspect is bound with a getter alone, as it is computed from the viewport on each read.
HEARTH_REGISTER {
  lua::ClassBuilder<Camera>("Engine.Camera")
      .property<&Aspect>("aspect")
      .method<&ScreenToWorld>("ScreenToWorldPoint")
      .method<&WorldToViewport>("WorldToViewportPoint")
      .method<&ViewportToWorld>("ViewportToWorldPoint")
      .method<&ViewportToScreen>("ViewportToScreenPoint")
      .method<&ScreenToViewport>("ScreenToViewportPoint")
      .method<&ScreenRay>("ScreenPointToRay")
      .method<&ViewportRay>("ViewportPointToRay");
}

}  // namespace engine
