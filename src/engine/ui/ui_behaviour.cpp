#include "engine/ui/ui_behaviour.h"

#include "engine/core/scene_object.h"
#include "engine/ui/ui_rect.h"

namespace engine {

UiRect* UiBehaviour::rectTransform() const {
  SceneObject* o = sceneObject();
  return o ? dynamic_cast<UiRect*>(o->transform()) : nullptr;
}

}  // namespace engine
