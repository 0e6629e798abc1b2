/*
 * Fits the root canvas to the screen, puts each canvas's graphics in drawing order and runs queued
 * rebuilds. Most changes only mark or queue work: a dirty order is rebuilt when graphics() is next
 * called, and UpdateLayout drains the queues in LateUpdate, layout before graphics. Nested
 * canvases take their scale and camera from the root but keep their own graphics list.
 * CanvasScaler works out the factor that FitRootToScreen applies to the root.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/screen.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "engine/ui/ui_rect.h"

namespace engine {

float CanvasScaler::ScaleFactor() const {
  switch (uiScaleMode) {
    case ScaleMode::ConstantPixelSize: return scaleFactor;
    case ScaleMode::ConstantPhysicalSize: {
      // When the screen reports no DPI the fallback is used. A 192 DPI screen with a
      // defaultSpriteDPI of 96 gives a factor of 2.
      float dpi = Screen::dpi() > 0 ? Screen::dpi() : fallbackScreenDPI;
      return defaultSpriteDPI > 0 ? dpi / defaultSpriteDPI : 1;
    }
    case ScaleMode::ScaleWithScreenSize: break;
  }
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
  const float w = static_cast<float>(Screen::width()) / referenceResolution.x;
  const float h = static_cast<float>(Screen::height()) / referenceResolution.y;
  switch (screenMatchMode) {
    case MatchMode::Expand: return std::fmin(w, h);
    case MatchMode::Shrink: return std::fmax(w, h);
    default: {
      // Blend in log space, so halving and doubling weigh the same.
      float lw = std::log2(w), lh = std::log2(h);
      // For a reference of 800 x 600 on a 1600 x 600 screen, w is 2 and h is 1: Expand gives 1,
      // Shrink 2, and a match of 0.5 gives 2^0.5, about 1.41. A match of 0 follows the width and 1
      // the height.
      return std::exp2(lw + (lh - lw) * matchWidthOrHeight);
    }
  }
}

Canvas::~Canvas() = default;

bool Canvas::isRootCanvas() const {
  Transform* t = transform();
  for (Transform* p = t ? t->parent() : nullptr; p; p = p->parent())
    if (p->sceneObject()->GetComponent<Canvas>()) return false;
  return true;
}

Canvas* Canvas::rootCanvas() const {
  Canvas* root = const_cast<Canvas*>(this);
  // Each canvas found replaces the last, so the outermost one wins.
  for (Transform* p = transform()->parent(); p; p = p->parent())
    if (auto* c = p->sceneObject()->GetComponent<Canvas>()) root = c;
  return root;
}

float Canvas::scaleFactor() const {
  Canvas* root = rootCanvas();
  if (root->renderMode == RenderMode::WorldSpace) return 1;
  auto* scaler = root->sceneObject()->GetComponent<CanvasScaler>();
  float s = scaler ? scaler->ScaleFactor() : 1;
  // FitRootToScreen divides by this, so zero, negative, infinite and NaN factors become 1. A
  // screen width of 0, for one, makes the log blend above non-finite.
  return s > 0 && std::isfinite(s) ? s : 1;
}

// Without overrideSorting a nested canvas takes the order of the nearest canvas above. The call
// repeats upwards until it meets an override or the root, so a root at 5 gives 5 to every plain
// canvas nested in it.
int Canvas::renderOrder() const {
  if (overrideSorting || isRootCanvas()) return sortingOrder;
  for (Transform* p = transform()->parent(); p; p = p->parent())
    if (auto* c = p->sceneObject()->GetComponent<Canvas>()) return c->renderOrder();
  return sortingOrder;
}

const ScreenProjector* Canvas::eventCamera() const {
  const Canvas* root = rootCanvas();
  if (root->renderMode == RenderMode::ScreenSpaceOverlay) return nullptr;
  if (root->renderMode == RenderMode::ScreenSpaceCamera) return nullptr;  // placed in screen pixels
  return root->worldCamera;
}

// The reference is to the live list, which a later call may clear and refill; don't hold it across
// changes to the tree.
const std::vector<Graphic*>& Canvas::graphics() const {
  if (orderDirty_) RebuildOrder();
  return graphics_;
}

void Canvas::RebuildOrder() const {
  // Entries of the old list may be gone: never touch them.
  graphics_.clear();
  // Cleared before the early return, so an inactive canvas settles on an empty list instead of
  // rebuilding at every call. It must be marked dirty again once it becomes active.
  orderDirty_ = false;
  ++orderVersion_;
  if (!sceneObject() || !sceneObject()->activeInHierarchy()) return;
  // Depth-first, parents before children, siblings in order: later draws over earlier.
  std::vector<Transform*> stack{transform()};
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    SceneObject* o = t->sceneObject();
    // Skipping here also skips the whole subtree, since its children are never pushed.
    if (!o->activeInHierarchy()) continue;
    if (t != transform() && o->GetComponent<Canvas>()) continue;  // a nested canvas draws its own
    for (auto& c : o->components())
      if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->isActiveAndEnabled() && !g->destroyRequested()) {
        // The depth is the index in this canvas's list, so it says nothing about graphics of
        // another canvas.
        g->depth_ = static_cast<int>(graphics_.size());
        g->orderedBy_ = Ref<Canvas>(this);
        graphics_.push_back(g);
      }
    const auto& kids = t->children();
    // Pushed in reverse because the stack gives back the last one first: children A, B go in as B,
    // A and come out as A, B.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
  }
}

void Canvas::QueueLayoutRebuild(UiRect* rect) {
  if (rect) layoutQueue_.emplace_back(rect);
}

void Canvas::QueueGraphicRebuild(Graphic* graphic) {
  if (graphic) graphicQueue_.emplace_back(graphic);
}

void Canvas::UpdateLayout() {
  FitRootToScreen();
  lastRebuild_ = {};
  // Layout may queue more layout (nested groups) and graphics; run until quiet, with a bound against loops.
  for (int round = 0; round < 8 && !layoutQueue_.empty(); ++round) {
    // Requests made while rebuilding land in the emptied member and wait for the next round, so
    // the list being walked never grows. Whatever is left after eight rounds waits for the next
    // UpdateLayout.
    auto queue = std::move(layoutQueue_);
    layoutQueue_.clear();
    // Outermost first, so inner groups see their final size.
    std::vector<std::pair<int, UiRect*>> byDepth;
    for (auto& r : queue) {
      UiRect* rect = r.get();
      // The queue holds Refs, so a rectangle destroyed after it was queued shows up as null here.
      if (!rect) continue;
      int d = 0;
      for (Transform* p = rect->parent(); p; p = p->parent()) ++d;
      byDepth.emplace_back(d, rect);
    }
    // A stable sort keeps rectangles of equal depth in the order they were queued.
    std::stable_sort(byDepth.begin(), byDepth.end(), [](auto& a, auto& b) { return a.first < b.first; });
    UiRect* last = nullptr;
    for (auto& [d, rect] : byDepth) {
      if (rect == last) continue;
      last = rect;
      LayoutRebuilder::Rebuild(*rect);
      ++lastRebuild_.layouts;
    }
  }
  // Taken after the layout rounds, so graphics they queued are rebuilt in this same pass.
  auto queue = std::move(graphicQueue_);
  graphicQueue_.clear();
  for (auto& g : queue)
    if (Graphic* graphic = g.get(); graphic && graphic->verticesDirty()) {
      graphic->Rebuild();
      ++lastRebuild_.graphics;
    }
}

void Canvas::FitRootToScreen() {
  if (renderMode == RenderMode::WorldSpace || !isRootCanvas()) return;
  UiRect* r = rectTransform();
  if (!r) return;
  const float s = scaleFactor();
  const int w = Screen::width(), h = Screen::height();
  // The position is that of the pivot: on a 1920 x 1080 screen a pivot of (0.5, 0.5) goes to (960,
  // 540).
  const Vector3 placed{static_cast<float>(w) * r->pivot().x, static_cast<float>(h) * r->pivot().y, 0};
  // The root canvas owns its placement: one moved or scaled from outside (a view resetting its local
  // position, say) is put back, or every rectangle under it would sit off the screen.
  const bool inPlace = r->localScale().Equals(Vector3{s, s, s}) && (r->position() - placed).sqrMagnitude() < 1e-4f &&
                       r->localRotation() == Quaternion::identity;
  // Nothing is written when both the placement and its inputs are unchanged, which matters because
  // UpdateLayout comes through here each time.
  if (inPlace && w == fittedWidth_ && h == fittedHeight_ && s == fittedScale_ && r->pivot().Equals(fittedPivot_)) return;
  fittedWidth_ = w;
  fittedHeight_ = h;
  fittedScale_ = s;
  fittedPivot_ = r->pivot();
  r->SetAnchorMin(Vector2{0, 0});
  r->SetAnchorMax(Vector2{0, 0});
  // The size is in canvas units, which the local scale multiplies back to pixels: 1920 pixels at
  // scale 2 are 960 units.
  r->SetSizeDelta(Vector2{static_cast<float>(w) / s, static_cast<float>(h) / s});
  r->SetLocalRotation(Quaternion::identity);
  r->SetLocalScale(Vector3{s, s, s});
  r->SetPosition(placed);
}

void Canvas::InvalidateTree() {
  if (UiRect* r = rectTransform()) r->InvalidateCanvasCache();
}

void Canvas::Awake() {
  InvalidateTree();
  FitRootToScreen();
}

void Canvas::OnEnable() {
  orderDirty_ = true;
  FitRootToScreen();
}

void Canvas::OnDisable() { orderDirty_ = true; }

void Canvas::LateUpdate() { UpdateLayout(); }

void Canvas::OnDestroy() {
  graphics_.clear();
  // Its graphics fall to the canvas above (if any), which must draw them from now on.
  for (Transform* p = transform() ? transform()->parent() : nullptr; p; p = p->parent())
    if (auto* c = p->sceneObject()->GetComponent<Canvas>(); c && c != this) {
      c->MarkOrderDirty();
      // The nearest canvas is enough, since RebuildOrder never collects graphics from beyond a
      // nested canvas.
      break;
    }
}

void Canvas::OnCanvasHierarchyChanged() {
  orderDirty_ = true;
  // No screen has this width, so the next fit cannot take its early return.
  fittedWidth_ = -1;
  FitRootToScreen();
}

}  // namespace engine
