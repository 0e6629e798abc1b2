#pragma once
// Clips name sprites by asset key; whoever loads sprites (the asset system) tells clips how to find
// one. Until it does, a sprite curve logs that its sprite could not be found.
#include <string>

namespace engine {

class Sprite;
using SpriteResolver = Sprite* (*)(const std::string& key);
void SetSpriteResolver(SpriteResolver resolver);

}  // namespace engine
