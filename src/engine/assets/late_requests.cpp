/*
 * Passes requests for missing content to handlers the host installs. The setters and the request
 * calls share one process-wide set of three slots; setting a slot replaces its handler, and an
 * empty function removes it. Requests run the handler directly, on the caller's stack.
 */
#include "engine/assets/late_requests.h"

#include <utility>

namespace engine {
namespace {

struct Handlers {
  LateRequests::AtlasRequested atlas;
  LateRequests::SpriteSetRequested spriteSet;
  LateRequests::FontMaterialRequested fontMaterial;
};

// Built on first use, so handlers can be installed even during static initialisation.
Handlers& handlers() {
  static Handlers h;
  return h;
}

}  // namespace

void LateRequests::SetAtlasRequested(AtlasRequested handler) { handlers().atlas = std::move(handler); }
void LateRequests::SetSpriteSetRequested(SpriteSetRequested handler) { handlers().spriteSet = std::move(handler); }
void LateRequests::SetFontMaterialRequested(FontMaterialRequested handler) {
  handlers().fontMaterial = std::move(handler);
}

bool LateRequests::RequestAtlas(const std::string& name, AtlasHandBack handBack) {
  // A copy: the handler may replace itself while it runs.
  auto handler = handlers().atlas;
  if (!handler) return false;
  handler(name, std::move(handBack));
  return true;
}

// Also calls a copy, for the same reason as RequestAtlas; null means no handler or nothing found.
Object* LateRequests::RequestSpriteSet(int hashCode, const std::string& name) {
  auto handler = handlers().spriteSet;
  return handler ? handler(hashCode, name) : nullptr;
}

Material* LateRequests::RequestFontMaterial(Object* text, const std::string& name) {
  auto handler = handlers().fontMaterial;
  return handler ? handler(text, name) : nullptr;
}

}  // namespace engine
