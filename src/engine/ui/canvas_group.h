#pragma once
// A group of UI under one object: its alpha multiplies the drawn alpha of everything below, and it can make
// the whole subtree non-interactable or transparent to raycasts.
#include "engine/core/component.h"

namespace engine {

class SceneObject;

class CanvasGroup : public Behaviour {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  // Groups above this one stop counting.
  bool ignoreParentGroups = false;

  // The combined verdicts of the enabled groups from the object up, honouring ignoreParentGroups.
  static bool AllowsInteraction(const SceneObject* object);
  static bool BlocksRaycasts(const SceneObject* object);
  static float Alpha(const SceneObject* object);
};

}  // namespace engine
