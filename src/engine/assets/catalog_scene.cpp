// Instantiating templates and loading scenes through the catalog system.
#include "engine/assets/asset.h"
#include "engine/assets/catalog.h"
#include "engine/assets/op_state.h"
#include "engine/assets/template.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace engine {

AsyncOp Catalog::Instantiate(const std::string& key, Transform* parent, bool worldSpace, bool trackHandle) {
  // Asking for the template type passes over locations of other types that share the key.
  auto l = Locate(key, ResultType::Template);
  if (!l) return catalog_detail::FailedOperation(key, "Invalid key: no catalog locates " + key);
  return Instantiate(l, parent, worldSpace, trackHandle);
}

AsyncOp Catalog::Instantiate(const LocationPtr& location, Transform* parent, bool worldSpace, bool trackHandle) {
  if (!location) return catalog_detail::FailedOperation("null", "no location to instantiate");
  Ref<Transform> parentRef(parent);
  // The load may finish after the parent is gone. The reference then reads as null, and this flag
  // tells that case, which fails, from a call that had no parent to begin with.
  bool hadParent = parent != nullptr;
  return catalog_detail::Composite(
      "instantiate " + location->primaryKey(), {LoadAsset(location, ResultType::Template)},
      [parentRef, hadParent, worldSpace, trackHandle](const std::shared_ptr<OpState>& op) {
        auto* tpl = op->dependencies.front().ResultAs<TemplateAsset>();
        if (!tpl) return catalog_detail::Complete(op, {}, false, op->OwnName() + ": the asset is no object template");
        if (hadParent && !parentRef)
          return catalog_detail::Complete(op, {}, false, op->OwnName() + ": the parent was destroyed");
        std::string error;
        // In world space the template's placement is where it ends up in the world; otherwise it is
        // relative to the parent.
        SceneObject* so = Template::Instantiate(tpl->json(), worldSpace ? nullptr : parentRef.get(), error);
        if (!so) return catalog_detail::Complete(op, {}, false, op->OwnName() + ": " + error);
        // The object is made without a parent and attached afterwards, so attaching keeps its
        // world placement. With a template at x 5 under an unrotated, unscaled parent at x 10, it
        // stays at world x 5; without worldSpace it lands at 15.
        if (worldSpace && parentRef) so->transform()->SetParent(parentRef.get(), true);
        Ref<SceneObject> made(so);
        // Ties the object's life to the operation's. The reference reads as null when something
        // else destroyed the object first, so it is not destroyed twice; an untracked object
        // outlives its operation.
        op->More().onFree = [made, trackHandle] {
          if (trackHandle && made) Object::Destroy(made.get());
        };
        if (trackHandle) catalog_detail::TrackInstance(so->GetInstanceID(), AsyncOp(op));
        catalog_detail::Complete(op, Ref<Object>(so), true, {});
      });
}

AsyncOp Catalog::LoadScene(const std::string& key, LoadSceneMode mode, bool activateOnLoad, int /*priority*/) {
  auto l = Locate(key, ResultType::Scene);
  if (!l) return catalog_detail::FailedOperation(key, "Invalid key: no catalog locates scene " + key);
  return catalog_detail::Composite(
      "scene " + key, {LoadAsset(l, ResultType::Scene)}, [mode, activateOnLoad](const std::shared_ptr<OpState>& op) {
        auto* scene = op->dependencies.front().ResultAs<SceneAsset>();
        if (!scene) return catalog_detail::Complete(op, {}, false, op->OwnName() + ": the asset is no scene");
        auto inst = std::make_shared<SceneInstance>();
        inst->name = scene->sceneName();
        inst->additive = mode == LoadSceneMode::Additive;
        // Single mode switches the world before any new root exists; additive mode skips the
        // switch and only adds roots.
        if (mode == LoadSceneMode::Single) World::Current().LoadScene(scene->sceneName());
        for (auto& root : scene->roots()) {
          std::string error;
          SceneObject* so = Template::Instantiate(root, nullptr, error);
          if (!so) {
            // A failed load hands out no SceneInstance, so no caller could reach the roots made so
            // far. If the third of three roots fails, the first two are destroyed here.
            for (auto& r : inst->roots) Object::Destroy(r.get());
            return catalog_detail::Complete(op, {}, false, op->OwnName() + ": " + error);
          }
          if (!activateOnLoad) so->SetActive(false);
          inst->roots.emplace_back(so);
        }
        catalog_detail::Complete(op, inst, true, {});
      });
}

AsyncOp Catalog::UnloadScene(AsyncOp sceneLoad, bool autoReleaseHandle) {
  if (!sceneLoad.IsValid()) return catalog_detail::FailedOperation("unload scene", "the scene handle is not valid");
  sceneLoad.Acquire();  // held until the unload has run
  return catalog_detail::Composite("unload " + sceneLoad.DebugName(), {sceneLoad},
                                   [sceneLoad, autoReleaseHandle](const std::shared_ptr<OpState>& op) {
                                     // The type asked for must match what LoadScene completes
                                     // with, a shared pointer to the instance. Without such a
                                     // result there is nothing to destroy, and the unload still
                                     // completes as a success.
                                     if (auto* inst = sceneLoad.ResultValue<std::shared_ptr<SceneInstance>>()) {
                                       // A root may already have been destroyed elsewhere, hence
                                       // the check. The instance is shared by the holders of the
                                       // load, so clearing the list leaves them no dead roots and
                                       // gives a second unload nothing to do.
                                       for (auto& r : (*inst)->roots)
                                         if (r) Object::Destroy(r.get());
                                       (*inst)->roots.clear();
                                     }
                                     if (autoReleaseHandle) sceneLoad.Release();
                                     catalog_detail::Complete(op, true, true, {});
                                   });
}

}  // namespace engine
