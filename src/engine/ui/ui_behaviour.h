#pragma once
// Base of UI components: hears when its rectangle, its canvas or its parent's layout changes.
#include <string>

#include "engine/core/component.h"

namespace engine {

class UiRect;
class Canvas;

class SceneObject;

// Object references written in templates: "" the component's own object; "a/b" a descendant; "../x" up a
// level, then down; "/Name" an active object anywhere, by name. Null when nothing is there.
SceneObject* ResolveObjectPath(const Component* from, const std::string& path);

class UiBehaviour : public Behaviour {
 public:
  // The object's UI rectangle, or null when its transform is a plain one.
  UiRect* rectTransform() const;

  // The rectangle of this object changed size or place.
  virtual void OnRectChanged() {}
  // A canvas above this object appeared, went or changed mode; or the object moved to another parent.
  virtual void OnCanvasHierarchyChanged() {}
  // The list or activity of the children changed.
  virtual void OnChildrenChanged() {}
};

}  // namespace engine
