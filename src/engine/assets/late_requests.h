#pragma once
// Late requests: content that a sprite or a text names but that nobody loaded yet. The engine part
// that meets such a name asks here; the host installs the handlers that load it. Each handler is one
// per process; without one the request yields nothing.
#include <functional>
#include <string>

namespace engine {

class Object;
class Material;
class SpriteAtlas;

class LateRequests {
 public:
  // A sprite names an atlas that is not loaded; the handler loads it and hands it back (later).
  using AtlasHandBack = std::function<void(SpriteAtlas*)>;
  using AtlasRequested = std::function<void(const std::string& name, AtlasHandBack handBack)>;
  // The text renderer meets a sprite set it does not know (hash code of the name, and the name).
  using SpriteSetRequested = std::function<Object*(int hashCode, const std::string& name)>;
  // The text renderer needs a font material by name, for a text component.
  using FontMaterialRequested = std::function<Material*(Object* text, const std::string& name)>;

  static void SetAtlasRequested(AtlasRequested handler);
  static void SetSpriteSetRequested(SpriteSetRequested handler);
  static void SetFontMaterialRequested(FontMaterialRequested handler);

  // What sprites and texts call. False when no handler is installed (the hand-back is not called).
  static bool RequestAtlas(const std::string& name, AtlasHandBack handBack);
  static Object* RequestSpriteSet(int hashCode, const std::string& name);
  static Material* RequestFontMaterial(Object* text, const std::string& name);
};

}  // namespace engine
