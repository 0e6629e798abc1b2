/*
 * Keeps one list per finder type, and a lookup walks its list in order of registration, so an
 * earlier finder takes precedence. With a null object or an empty list the lookup returns false.
 */
#include "engine/anim/animated_target.h"

#include <algorithm>
#include <vector>

namespace engine {
namespace {
template <typename F>
std::vector<F>& Finders() {
  // Built on first use, so finders may be added from static initializers of other files, whatever
  // their order.
  static std::vector<F> list;
  return list;
}
template <typename F, typename A>
bool Find(SceneObject* object, A& out) {
  if (!object) return false;
  for (F f : Finders<F>())
    if (f(object, out)) return true;
  return false;
}
template <typename F>
void Add(F f) {
  auto& list = Finders<F>();
  if (std::find(list.begin(), list.end(), f) == list.end()) list.push_back(f);
}
}  // namespace

void AddColorFinder(ColorFinder finder) { Add(finder); }
void AddAlphaFinder(AlphaFinder finder) { Add(finder); }
void AddSpriteFinder(SpriteFinder finder) { Add(finder); }

bool FindColorTarget(SceneObject* object, ColorAccess& out) { return Find<ColorFinder>(object, out); }
bool FindAlphaTarget(SceneObject* object, AlphaAccess& out) { return Find<AlphaFinder>(object, out); }
bool FindSpriteTarget(SceneObject* object, SpriteAccess& out) { return Find<SpriteFinder>(object, out); }

}  // namespace engine
