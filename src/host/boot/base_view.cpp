/*
 * Gives each view its scene object on demand: show, hide and the active check all go through
 * UIObj, which reuses the stored object, then looks under the canvas by name, then builds the
 * template. Even Hide or IsActive can therefore build a view that was not there. Close alone works
 * on the stored object only, and a later call starts the search afresh.
 */
#include "host/boot/base_view.h"

#include "engine/assets/template.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "host/common/game_define.h"

namespace Game {

engine::SceneObject* BaseView::UIObj() {
  // An object marked for destruction can still be reachable, so the mark is checked too; otherwise
  // a view closed and shown again would get the dying object.
  if (auto* alive = m_UIObj.get(); alive && !alive->destroyRequested()) return alive;
  m_UIObj = nullptr;
  engine::SceneObject* canvas = Canvas();
  if (!canvas) {
    engine::Log::ErrorFormat("{0}: there is no UI canvas to show the view on", Name());
    return nullptr;
  }
  const std::string name = Name();
  if (engine::Transform* found = canvas->transform()->FindDeep(name); found && !found->sceneObject()->destroyRequested()) {
    m_UIObj = found->sceneObject();
    return m_UIObj.get();
  }
  return BuildFromTemplate();
}

engine::SceneObject* BaseView::Canvas() {
  try {
    return GameDefine::UICanvas();
  } catch (const std::exception& e) {  // no engine world (a view driven without a scene)
    engine::Log::WarningFormat("{0}: no UI canvas: {1}", Name(), e.what());
    return nullptr;
  }
}

engine::SceneObject* BaseView::BuildFromTemplate() {
  engine::SceneObject* canvas = Canvas();
  if (!canvas) return nullptr;
  const std::string name = Name();
  std::string error;
  auto tpl = engine::Resources::LoadTemplate(Path(), error);
  engine::SceneObject* built = tpl ? engine::Template::Instantiate(*tpl, canvas->transform(), error) : nullptr;
  if (!built) {
    engine::Log::ErrorFormat("{0}: the view template \"{1}\" cannot be built: {2}", name, Path(), error);
    return nullptr;
  }
  // The name is what UIObj searches for, so the built object can be found again.
  built->SetName(name);
  engine::Transform* t = built->transform();
  t->SetLocalPosition({0, 0, 0});
  t->SetLocalScale({1, 1, 1});
  t->SetLocalRotation(engine::Quaternion::identity);
  m_UIObj = built;
  return built;
}

void BaseView::Show() {
  if (auto* go = UIObj()) go->SetActive(true);
}

void BaseView::Hide() {
  if (auto* go = UIObj()) go->SetActive(false);
}

void BaseView::Close() {
  if (auto* go = m_UIObj.get()) engine::Object::Destroy(go);
  m_UIObj = nullptr;
}

bool BaseView::IsActive() {
  auto* go = UIObj();
  return go && go->activeSelf();
}

engine::Transform* BaseView::FindChild(const std::string& path) {
  auto* go = m_UIObj.get() ? m_UIObj.get() : UIObj();
  if (!go) return nullptr;
  const auto slash = path.find('/');
  // For "a/b/c" this searches "a" at any depth, then "b/c" from there; without a slash the whole
  // path is the name.
  engine::Transform* first = go->transform()->FindDeep(path.substr(0, slash));
  if (!first || slash == std::string::npos) return first;
  return first->Find(path.substr(slash + 1));
}

}  // namespace Game
