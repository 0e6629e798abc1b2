#pragma once
// How clips reach properties that live on components of other folders: a graphic's colour, a canvas
// group's alpha, an image's sprite. Those folders (or an adapter) add a finder; the first finder
// that answers for an object wins.
#include <string>

#include "engine/core/math/color.h"

namespace engine {

class Component;
class SceneObject;

struct ColorAccess {
  Component* component = nullptr;
  Color (*get)(Component*) = nullptr;
  void (*set)(Component*, const Color&) = nullptr;
};
struct AlphaAccess {
  Component* component = nullptr;
  float (*get)(Component*) = nullptr;
  void (*set)(Component*, float) = nullptr;
};
// Sprites go by asset key: the target resolves the key to its sprite.
struct SpriteAccess {
  Component* component = nullptr;
  void (*set)(Component*, const std::string& spriteKey) = nullptr;
};

using ColorFinder = bool (*)(SceneObject* object, ColorAccess& out);
using AlphaFinder = bool (*)(SceneObject* object, AlphaAccess& out);
using SpriteFinder = bool (*)(SceneObject* object, SpriteAccess& out);

void AddColorFinder(ColorFinder finder);
void AddAlphaFinder(AlphaFinder finder);
void AddSpriteFinder(SpriteFinder finder);

bool FindColorTarget(SceneObject* object, ColorAccess& out);
bool FindAlphaTarget(SceneObject* object, AlphaAccess& out);
bool FindSpriteTarget(SceneObject* object, SpriteAccess& out);

}  // namespace engine
