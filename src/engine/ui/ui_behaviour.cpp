/*
 * Resolves the object paths written in templates and finds a component's UI rectangle.
 */
#include "engine/ui/ui_behaviour.h"

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/ui/ui_rect.h"

namespace engine {

SceneObject* ResolveObjectPath(const Component* from, const std::string& path) {
  SceneObject* at = from ? from->sceneObject() : nullptr;
  if (path.empty()) return at;
  if (path[0] == '/') return SceneObject::Find(std::string_view(path).substr(1));
  std::string_view rest = path;
  auto up = [&] {
    Transform* p = at->transform()->parent();
    at = p ? p->sceneObject() : nullptr;
  };
  // "../../a/b" climbs twice and leaves "a/b" for Find; ".." alone leaves nothing, so the parent
  // itself is returned. Climbing above the root makes at null, which ends the loop.
  while (at && (rest.substr(0, 3) == "../" || rest == "..")) {
    up();
    rest.remove_prefix(rest.size() >= 3 ? 3 : 2);
  }
  if (!at || rest.empty()) return at;
  Transform* t = at->transform()->Find(rest);
  return t ? t->sceneObject() : nullptr;
}

UiRect* UiBehaviour::rectTransform() const {
  SceneObject* o = sceneObject();
  return o ? dynamic_cast<UiRect*>(o->transform()) : nullptr;
}

}  // namespace engine
