// Engine.Object.Instantiate: copies of scene objects and components, made with templates.
#include "engine/assets/template.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/lua/bind.h"

namespace engine {
namespace {

Object* Instantiate(Object* original, Transform* parent) {
  if (auto* so = dynamic_cast<SceneObject*>(original)) return Template::Clone(so, parent);
  if (auto* c = dynamic_cast<Component*>(original)) {
    SceneObject* copy = Template::Clone(c->sceneObject(), parent);
    // The copy's component at the same place.
    const auto& src = c->sceneObject()->components();
    for (size_t i = 0; i < src.size(); ++i)
      if (src[i].get() == c && i < copy->components().size()) return copy->components()[i].get();
    return copy;
  }
  return nullptr;
}

}  // namespace

HEARTH_REGISTER { lua::ClassBuilder<Object>("Engine.Object").staticMethod<&Instantiate>("Instantiate"); }

}  // namespace engine
