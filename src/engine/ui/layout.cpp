#include "engine/ui/layout.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_rect.h"

namespace engine {
namespace {

// Controllers setting rectangles make those rectangles report changes; during a rebuild those are the
// rebuild's own doing and must not queue another one.
int g_rebuilding = 0;

template <typename I>
bool HasActive(const SceneObject* o) {
  for (auto& c : o->components()) {
    auto* i = dynamic_cast<I*>(c.get());
    if (!i) continue;
    auto* b = dynamic_cast<Behaviour*>(c.get());
    if (!b || b->isActiveAndEnabled()) return true;
  }
  return false;
}

template <typename I, typename F>
void ForEachActive(const SceneObject* o, F f) {
  for (auto& c : o->components()) {
    auto* i = dynamic_cast<I*>(c.get());
    if (!i) continue;
    auto* b = dynamic_cast<Behaviour*>(c.get());
    if (b && !b->isActiveAndEnabled()) continue;
    f(*i);
  }
}

[[maybe_unused]] bool Ignored(const SceneObject* o) {
  bool ignored = false;
  ForEachActive<ILayoutIgnorer>(o, [&](ILayoutIgnorer& i) { ignored = ignored || i.ignoreLayout(); });
  return ignored;
}

void Calculate(UiRect& rect, int axis) {
  SceneObject* o = rect.sceneObject();
  if (!o->activeInHierarchy() || !HasActive<ILayoutElement>(o)) return;
  // Children first: a group's sizes come from its children's.
  if (HasActive<ILayoutGroup>(o))
    for (Transform* c : rect.children())
      if (auto* child = dynamic_cast<UiRect*>(c)) Calculate(*child, axis);
  ForEachActive<ILayoutElement>(o, [axis](ILayoutElement& e) {
    if (axis == 0) e.CalculateLayoutInputHorizontal();
    else e.CalculateLayoutInputVertical();
  });
}

void Control(UiRect& rect, int axis) {
  SceneObject* o = rect.sceneObject();
  // Below an object without controllers nothing is driven by this rebuild.
  if (!o->activeInHierarchy() || !HasActive<ILayoutController>(o)) return;
  auto run = [axis](ILayoutController& c) {
    if (axis == 0) c.SetLayoutHorizontal();
    else c.SetLayoutVertical();
  };
  // Self-controllers (fitters) before the group, so the group lays out inside the final size.
  ForEachActive<ILayoutController>(o, [&](ILayoutController& c) {
    if (!dynamic_cast<ILayoutGroup*>(&c)) run(c);
  });
  ForEachActive<ILayoutGroup>(o, [&](ILayoutGroup& g) { run(g); });
  for (Transform* c : std::vector<Transform*>(rect.children()))
    if (auto* child = dynamic_cast<UiRect*>(c)) Control(*child, axis);
}

}  // namespace

void LayoutRebuilder::MarkLayoutForRebuild(UiRect& rect) {
  if (g_rebuilding) return;
  SceneObject* o = rect.sceneObject();
  if (!o) return;
  UiRect* root = HasActive<ILayoutController>(o) ? &rect : nullptr;
  // Climb while the parent groups its children: the outermost group decides everyone's size.
  UiRect* at = &rect;
  while (auto* parent = dynamic_cast<UiRect*>(at->parent())) {
    if (!HasActive<ILayoutGroup>(parent->sceneObject())) break;
    root = parent;
    at = parent;
  }
  if (!root) return;
  if (Canvas* c = root->canvas()) c->QueueLayoutRebuild(root);
  else Rebuild(*root);
}

void LayoutRebuilder::Rebuild(UiRect& rect) {
  ++g_rebuilding;
  Calculate(rect, 0);
  Control(rect, 0);
  Calculate(rect, 1);
  Control(rect, 1);
  --g_rebuilding;
}

namespace {

// The value of the highest-priority layout element that gives one (negative means "no opinion"); among equal
// priorities the largest wins.
template <class Get>
float BestLayoutValue(const UiRect& rect, Get get) {
  float best = 0;
  int priority = -1 << 30;
  ForEachActive<ILayoutElement>(rect.sceneObject(), [&](ILayoutElement& e) {
    const float v = get(e);
    if (v < 0) return;
    if (e.layoutPriority() > priority) {
      priority = e.layoutPriority();
      best = v;
    } else if (e.layoutPriority() == priority && v > best) {
      best = v;
    }
  });
  return best;
}

}  // namespace

float LayoutUtility::GetMinSize(const UiRect& rect, int axis) {
  return BestLayoutValue(rect, [axis](ILayoutElement& e) { return axis == 0 ? e.minWidth() : e.minHeight(); });
}

float LayoutUtility::GetPreferredSize(const UiRect& rect, int axis) {
  const float best = BestLayoutValue(
      rect, [axis](ILayoutElement& e) { return axis == 0 ? e.preferredWidth() : e.preferredHeight(); });
  // Never below the minimum.
  return std::max(best, GetMinSize(rect, axis));
}

float LayoutUtility::GetFlexibleSize(const UiRect& rect, int axis) {
  return BestLayoutValue(rect, [axis](ILayoutElement& e) { return axis == 0 ? e.flexibleWidth() : e.flexibleHeight(); });
}

}  // namespace engine
