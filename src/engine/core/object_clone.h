#pragma once
// Copies of scene objects: the whole tree, its transform kind and every registered component with the
// fields registration marks as copied. C++-only components are not copied.
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

namespace engine {

// An inactive copy is built, then takes the original's active flag; null for a null original.
SceneObject* CloneSceneObject(const SceneObject* original, Transform* parent);

// Makes the object's transform the registered transform class `kind` ("Transform", "UiRect" or a full
// name); false when no such transform class is registered.
bool UseTransformKind(SceneObject* o, std::string_view kind);

}  // namespace engine
