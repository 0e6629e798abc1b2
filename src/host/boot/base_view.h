#pragma once
// Base of the launcher's views: finds or builds the view's scene object under the UI canvas from a
// template of the built-in resources, and shows, hides or destroys it.
#include <memory>
#include <string>

#include "engine/core/object.h"

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine

namespace Game {

class BaseView {
 public:
  virtual ~BaseView() = default;

  // Creates a T, runs its Init, returns it.
  template <typename T>
  static std::shared_ptr<T> CreateView() {
    auto view = std::make_shared<T>();
    view->Init();
    return view;
  }

  // The built-in template path and the scene object's name; nothing in the base.
  virtual std::string Path() const { return {}; }
  virtual std::string Name() const { return {}; }
  // The view's scene object: the stored one while alive; else a child of the UI canvas named Name();
  // else a new one built from the template at Path(). Null when neither exists nor can be built (the
  // error is logged).
  virtual engine::SceneObject* UIObj();
  virtual void Init() {}
  virtual void Show();
  virtual void Hide();
  virtual void Close();
  virtual bool IsActive();

  // Deep search below the view's object (the first descendant with that name, or a path "a/b/c"
  // whose first part is found deep and the rest under it). Null when missing.
  engine::Transform* FindChild(const std::string& path);

 protected:
  // The UI canvas, or null (logged) when there is none and none can be made.
  engine::SceneObject* Canvas();
  // Builds the template at Path() under the UI canvas, named Name(); null (logged) when it cannot.
  engine::SceneObject* BuildFromTemplate();
  engine::Ref<engine::SceneObject> m_UIObj;
};

}  // namespace Game
