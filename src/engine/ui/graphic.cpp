/*
 * Keeps a drawable's geometry and its place in the drawing order up to date, and answers whether a
 * screen point hits it. Setters only raise a dirty flag and queue the graphic with its canvas; the
 * mesh is built later, when something calls Rebuild, directly or through mesh(). Enabling,
 * disabling, destroying or moving the graphic to another canvas also marks the drawing order
 * stale. Subclasses change the shape by overriding OnPopulateMesh.
 */
#include "engine/ui/graphic.h"

#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/ui_geometry.h"
#include "engine/ui/ui_rect.h"

namespace engine {

void Graphic::SetColor(const Color& c) {
  if (color_.Equals(c)) return;
  color_ = c;
  SetVerticesDirty();
}

void Graphic::SetTint(const Color& c) {
  if (tint_.Equals(c)) return;
  tint_ = c;
  SetVerticesDirty();
}

Canvas* Graphic::canvas() const {
  UiRect* r = rectTransform();
  return r ? r->canvas() : nullptr;
}

// depth_ can be out of date, since the canvas's list may change after it was set, so it counts
// only while that slot of the current list still holds this graphic.
int Graphic::depth() const {
  Canvas* c = canvas();
  if (!c) return -1;
  const auto& list = c->graphics();
  if (depth_ >= 0 && depth_ < static_cast<int>(list.size()) && list[static_cast<size_t>(depth_)] == this) return depth_;
  return -1;
}

bool Graphic::Raycast(Vector2 screenPoint, const ScreenProjector* camera) const {
  if (!raycastTarget || !isActiveAndEnabled()) return false;
  UiRect* r = rectTransform();
  if (!r) return false;
  if (!UiGeometry::RectangleContainsScreenPoint(*r, screenPoint, camera, raycastPadding.x, raycastPadding.y,
                                                raycastPadding.z, raycastPadding.w))
    return false;
  if (RectMask::Clips(sceneObject(), screenPoint, camera)) return false;
  if (!CanvasGroup::BlocksRaycasts(sceneObject())) return false;
  return IsRaycastLocationValid(screenPoint, camera);
}

// Takes the extremes of the four transformed corners, so a rotated rectangle gives a larger box: a
// 100 by 100 square turned 45 degrees spans about 141 by 141. A point inside the box therefore
// still needs Raycast.
Rect Graphic::screenRect(const ScreenProjector* camera) const {
  UiRect* r = rectTransform();
  if (!r) return Rect{};
  const Rect& lr = r->rect();
  const Rect padded = Rect::MinMaxRect(lr.xMin() + raycastPadding.x, lr.yMin() + raycastPadding.y,
                                       lr.xMax() - raycastPadding.z, lr.yMax() - raycastPadding.w);
  const Matrix4x4& m = r->localToWorldMatrix();
  const Vector3 local[4] = {{padded.xMin(), padded.yMin(), 0}, {padded.xMin(), padded.yMax(), 0},
                            {padded.xMax(), padded.yMax(), 0}, {padded.xMax(), padded.yMin(), 0}};
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (const Vector3& p : local) {
    const Vector2 s = UiGeometry::WorldToScreenPoint(camera, m.MultiplyPoint3x4(p));
    x0 = std::fmin(x0, s.x);
    y0 = std::fmin(y0, s.y);
    x1 = std::fmax(x1, s.x);
    y1 = std::fmax(y1, s.y);
  }
  return Rect::MinMaxRect(x0, y0, x1, y1);
}

const UiMesh& Graphic::mesh() {
  Rebuild();
  return mesh_;
}

void Graphic::SetVerticesDirty() {
  // A dirty graphic is not queued twice. One dirtied without a canvas stays dirty, and OnEnable or
  // OnCanvasHierarchyChanged queues it later.
  if (verticesDirty_) return;
  verticesDirty_ = true;
  if (Canvas* c = canvas()) c->QueueGraphicRebuild(this);
}

void Graphic::SetLayoutDirty() {
  if (UiRect* r = rectTransform()) LayoutRebuilder::MarkLayoutForRebuild(*r);
}

void Graphic::Rebuild() {
  if (!verticesDirty_) return;
  // Cleared before populating, so that a SetVerticesDirty call made while the mesh is being built
  // is kept for another pass.
  verticesDirty_ = false;
  ++rebuildCount_;
  mesh_.Clear();
  OnPopulateMesh(mesh_);
}

void Graphic::OnPopulateMesh(UiMesh& mesh) {
  Rect r = GetPixelAdjustedRect();
  mesh.AddQuad(r.min(), r.max(), Vector2{0, 0}, Vector2{1, 1}, drawnColor());
}

float Graphic::inheritedAlpha() const { return CanvasGroup::Alpha(sceneObject()); }

Rect Graphic::GetPixelAdjustedRect() const {
  UiRect* r = rectTransform();
  return r ? r->rect() : Rect{};
}

void Graphic::MarkOrdersDirty() {
  // After a move the old canvas may still list this graphic, so both lists have to be marked.
  if (Canvas* old = orderedBy_.get()) old->MarkOrderDirty();
  if (Canvas* c = canvas()) c->MarkOrderDirty();
}

void Graphic::OnEnable() {
  MarkOrdersDirty();
  if (Canvas* c = canvas(); c && verticesDirty_) c->QueueGraphicRebuild(this);
  SetLayoutDirty();
}

void Graphic::OnDisable() {
  MarkOrdersDirty();
  SetLayoutDirty();
}

void Graphic::OnDestroy() { MarkOrdersDirty(); }

void Graphic::OnRectChanged() {
  verticesDirty_ = false;  // re-queue even when already dirty: the canvas may have changed
  SetVerticesDirty();
}

void Graphic::OnCanvasHierarchyChanged() {
  MarkOrdersDirty();
  if (Canvas* c = canvas(); c && verticesDirty_) c->QueueGraphicRebuild(this);
}

}  // namespace engine
