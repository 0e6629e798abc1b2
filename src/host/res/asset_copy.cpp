/*
 * Copies a loaded object by testing its runtime class, from the most special kind to the most
 * general, and throws when no copy can be made.
 */
#include "host/res/asset_copy.h"

#include <stdexcept>
#include <string>

#include "engine/core/object_clone.h"
#include "engine/assets/asset.h"
#include "engine/assets/template.h"
#include "engine/core/scene_object.h"

namespace Common::Utils {

engine::Object* MakeInstanceCopy(engine::Object* original) {
  if (!original) throw std::invalid_argument("The object to copy is null: the load gave no result.");
  // Templates are tested before plain assets: the asset branch would otherwise duplicate the
  // template itself instead of building the scene object it describes.
  if (auto* tpl = dynamic_cast<engine::TemplateAsset*>(original)) {
    std::string error;
    engine::SceneObject* made = engine::Template::Instantiate(tpl->json(), nullptr, error);
    if (!made) throw std::runtime_error("Template " + tpl->path() + " does not build: " + error);
    return made;
  }
  if (auto* asset = dynamic_cast<engine::Asset*>(original)) return asset->Clone();
  if (auto* object = dynamic_cast<engine::SceneObject*>(original)) return engine::CloneSceneObject(object, nullptr);
  throw std::runtime_error("Objects of this kind cannot be copied: " + original->name());
}

}  // namespace Common::Utils
