/*
 * Builds the meshes of sprite and texture graphics and tests touches against a sprite's alpha.
 * Setters ignore equal values and otherwise mark the geometry dirty, along with the layout where a
 * reported size may change. A rebuild enters OnPopulateMesh, which picks one generator by type;
 * the generators share the same UV, border and rectangle helpers and emit quads or triangles in
 * the rectangle's local space. The override sprite, when set, replaces the normal one throughout.
 */
#include "engine/ui/image.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/texture.h"
#include "engine/ui/ui_geometry.h"
#include "engine/ui/ui_rect.h"

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979f;
// Tiling beyond this many quads enlarges the tiles instead: a mesh stays drawable.
constexpr int kMaxTiles = 16000;

// Maps a point of the rectangle linearly onto the UV range. With x from 10, width 100 and u from
// 0.5 to 1, a point at 35 is a quarter along and gets 0.625. A side of zero length maps to the
// lower UV instead of dividing by zero.
Vector2 UvAt(Vector2 p, const Rect& r, const Vector4& uv) {
  float tx = r.width != 0 ? (p.x - r.x) / r.width : 0;
  float ty = r.height != 0 ? (p.y - r.y) / r.height : 0;
  return Vector2{uv.x + (uv.z - uv.x) * tx, uv.y + (uv.w - uv.y) * ty};
}

void AddRect(UiMesh& mesh, float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, const Color& c) {
  // Drops empty and inverted quads, so callers can pass zero-width borders or a collapsed centre
  // without testing for them.
  if (x1 <= x0 || y1 <= y0) return;
  mesh.AddQuad(Vector2{x0, y0}, Vector2{x1, y1}, Vector2{u0, v0}, Vector2{u1, v1}, c);
}

// Where a ray from a point inside (or on the edge of) the rectangle leaves it.
Vector2 RayExit(Vector2 c, float angle, const Rect& r) {
  const float dx = std::cos(angle), dy = std::sin(angle);
  float t = 1e30f;
  // Takes the nearest side the ray heads for. The 1e-7 limit ignores rounding noise: the float
  // cosine of 90 degrees is about -4e-8, and from a corner on the left side that would otherwise
  // count as leaving at once, with t = 0.
  if (dx > 1e-7f) t = std::min(t, (r.xMax() - c.x) / dx);
  if (dx < -1e-7f) t = std::min(t, (r.xMin() - c.x) / dx);
  if (dy > 1e-7f) t = std::min(t, (r.yMax() - c.y) / dy);
  if (dy < -1e-7f) t = std::min(t, (r.yMin() - c.y) / dy);
  if (t > 1e29f || t < 0) t = 0;
  return Vector2{c.x + dx * t, c.y + dy * t};
}

}  // namespace

Sprite* Image::sprite() const { return sprite_.get(); }
Sprite* Image::overrideSprite() const { return overrideSprite_ ? overrideSprite_.get() : sprite_.get(); }
Texture* RawImage::texture() const { return texture_.get(); }

void Image::SetSprite(Sprite* s) {
  if (sprite_.get() == s) return;
  sprite_ = Ref<Sprite>(s);
  // The preferred size comes from the sprite, so the layout is marked as well as the mesh.
  SetAllDirty();
}

void Image::SetOverrideSprite(Sprite* s) {
  if (overrideSprite_.get() == s) return;
  overrideSprite_ = Ref<Sprite>(s);
  SetAllDirty();
}

void Image::SetType(Type t) {
  if (type_ == t) return;
  type_ = t;
  SetAllDirty();
}
void Image::SetPreserveAspect(bool on) {
  if (preserveAspect_ == on) return;
  preserveAspect_ = on;
  SetVerticesDirty();
}
void Image::SetFillCenter(bool on) {
  if (fillCenter_ == on) return;
  fillCenter_ = on;
  SetVerticesDirty();
}
void Image::SetFillMethod(FillMethod m) {
  if (fillMethod_ == m) return;
  fillMethod_ = m;
  // An origin index means a different side or corner for each method, so it starts over at 0. Set
  // the origin after the method, or it is lost.
  fillOrigin_ = 0;
  SetVerticesDirty();
}
void Image::SetFillAmount(float amount) {
  // NaN becomes 0 here; stored as it is, it would never equal itself and each call would mark the
  // mesh dirty.
  amount = std::isnan(amount) ? 0 : std::clamp(amount, 0.f, 1.f);
  if (fillAmount_ == amount) return;
  fillAmount_ = amount;
  SetVerticesDirty();
}
void Image::SetFillClockwise(bool on) {
  if (fillClockwise_ == on) return;
  fillClockwise_ = on;
  SetVerticesDirty();
}
void Image::SetFillOrigin(int origin) {
  if (fillOrigin_ == origin) return;
  fillOrigin_ = origin;
  SetVerticesDirty();
}
void Image::SetPixelsPerUnitMultiplier(float m) {
  // The sprite's sizes are divided by this value, so it is kept finite and at least 0.01; NaN and
  // infinity become 1.
  m = std::isfinite(m) ? std::max(m, 0.01f) : 1.f;
  if (pixelsPerUnitMultiplier_ == m) return;
  pixelsPerUnitMultiplier_ = m;
  SetAllDirty();
}

bool Image::hasBorder() const {
  const Sprite* s = overrideSprite();
  if (!s) return false;
  const Vector4& b = s->border();
  return b.x > 0 || b.y > 0 || b.z > 0 || b.w > 0;
}

void Image::SetNativeSize() {
  const Sprite* s = overrideSprite();
  UiRect* r = rectTransform();
  if (!s || !r) return;
  // The anchors are brought together first, so that the size delta is the full size and not an
  // addition to a stretched one.
  r->SetAnchorMax(r->anchorMin());
  r->SetSizeDelta(Vector2{s->rect().width / pixelsPerUnitMultiplier_, s->rect().height / pixelsPerUnitMultiplier_});
}

// The sprite's part of its texture as left, bottom, right, top. A sprite at x 64, 64 wide, in a
// 256 wide texture runs from u 0.25 to 0.5. Without a usable texture the full 0 to 1 range is
// returned.
Vector4 Image::OuterUv() const {
  const Sprite* s = overrideSprite();
  const Texture* t = s ? s->texture() : nullptr;
  if (!t || t->width() <= 0 || t->height() <= 0) return Vector4{0, 0, 1, 1};
  const float tw = static_cast<float>(t->width()), th = static_cast<float>(t->height());
  const Rect& r = s->rect();
  return Vector4{r.x / tw, r.y / th, r.xMax() / tw, r.yMax() / th};
}

// Border widths in the rectangle's units, as left, bottom, right, top: 20 pixels with a multiplier
// of 2 take 10 units. UVs need the unscaled pixel border instead.
Vector4 Image::BorderInUnits() const {
  const Sprite* s = overrideSprite();
  if (!s) return Vector4{0, 0, 0, 0};
  const Vector4& b = s->border();
  const float m = pixelsPerUnitMultiplier_;
  return Vector4{b.x / m, b.y / m, b.z / m, b.w / m};
}

// The rectangle that simple and filled images draw into, and that the alpha test uses. With
// preserved aspect, a 200 by 100 sprite in a 100 by 100 rectangle gets height 50, and a pivot of
// 0.5 moves its bottom up by 25. Empty sides return early, before they could be divided by.
Rect Image::DrawingRect() const {
  Rect r = GetPixelAdjustedRect();
  const Sprite* s = overrideSprite();
  if (!preserveAspect_ || !s || s->rect().width <= 0 || s->rect().height <= 0 || r.width <= 0 || r.height <= 0) return r;
  // Shrink one side to the sprite's aspect, keeping the pivot where it is.
  const float spriteRatio = s->rect().width / s->rect().height;
  const float rectRatio = r.width / r.height;
  const UiRect* ur = rectTransform();
  const Vector2 pivot = ur ? ur->pivot() : Vector2{0.5f, 0.5f};
  if (spriteRatio > rectRatio) {
    const float h = r.width / spriteRatio;
    r.y += (r.height - h) * pivot.y;
    r.height = h;
  } else {
    const float w = r.height * spriteRatio;
    r.x += (r.width - w) * pivot.x;
    r.width = w;
  }
  return r;
}

void Image::OnPopulateMesh(UiMesh& mesh) {
  // GenerateSliced and GenerateTiled use the sprite without a null test, so they must be reached
  // only past this branch.
  if (!overrideSprite()) {
    // Without a sprite every type draws the plain rectangle (fill still applies).
    if (type_ == Type::Filled) GenerateFilled(mesh);
    else GenerateSimple(mesh);
    return;
  }
  switch (type_) {
    case Type::Simple: GenerateSimple(mesh); break;
    // Without a border there is nothing to slice, and the simple path draws one quad; unlike
    // slicing, it follows the preserved aspect.
    case Type::Sliced: hasBorder() ? GenerateSliced(mesh) : GenerateSimple(mesh); break;
    case Type::Tiled: GenerateTiled(mesh); break;
    case Type::Filled: GenerateFilled(mesh); break;
  }
}

void Image::GenerateSimple(UiMesh& mesh) const {
  const Rect r = DrawingRect();
  const Vector4 uv = OuterUv();
  AddRect(mesh, r.xMin(), r.yMin(), r.xMax(), r.yMax(), uv.x, uv.y, uv.z, uv.w, drawnColor());
}

void Image::GenerateSliced(UiMesh& mesh) const {
  const Rect r = GetPixelAdjustedRect();
  const Vector4 uv = OuterUv();
  Vector4 border = BorderInUnits();
  // Borders wider than the rectangle shrink in proportion, so the corners meet and never overlap.
  for (int axis = 0; axis < 2; ++axis) {
    float& lo = axis == 0 ? border.x : border.y;
    float& hi = axis == 0 ? border.z : border.w;
    const float size = axis == 0 ? r.width : r.height;
    // Borders of 30 and 30 on a width of 40 scale by 2/3 to 20 each, leaving the middle column
    // empty. Requiring a positive sum avoids dividing by zero when the size is negative.
    if (lo + hi > size && lo + hi > 0) {
      const float k = size / (lo + hi);
      lo *= k;
      hi *= k;
    }
  }
  const Sprite* s = overrideSprite();
  const Texture* t = s->texture();
  const float tw = t && t->width() > 0 ? static_cast<float>(t->width()) : s->rect().width;
  const float th = t && t->height() > 0 ? static_cast<float>(t->height()) : s->rect().height;
  const Vector4& bp = s->border();
  const float xs[4] = {r.xMin(), r.xMin() + border.x, r.xMax() - border.z, r.xMax()};
  const float ys[4] = {r.yMin(), r.yMin() + border.y, r.yMax() - border.w, r.yMax()};
  // UVs use the sprite's pixel border, not the shrunken one, so a squeezed corner still shows its
  // whole picture.
  const float us[4] = {uv.x, uv.x + bp.x / tw, uv.z - bp.z / tw, uv.z};
  const float vs[4] = {uv.y, uv.y + bp.y / th, uv.w - bp.w / th, uv.w};
  const Color c = drawnColor();
  // Neighbouring entries of the four cuts on each axis bound one of the nine cells; cells without
  // area are dropped by AddRect.
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 3; ++y) {
      if (x == 1 && y == 1 && !fillCenter_) continue;
      AddRect(mesh, xs[x], ys[y], xs[x + 1], ys[y + 1], us[x], vs[y], us[x + 1], vs[y + 1], c);
    }
}

void Image::GenerateTiled(UiMesh& mesh) const {
  const Rect r = GetPixelAdjustedRect();
  const Sprite* s = overrideSprite();
  const Vector4 uv = OuterUv();
  const Vector4 border = BorderInUnits();
  const Texture* t = s->texture();
  const float tw = t && t->width() > 0 ? static_cast<float>(t->width()) : s->rect().width;
  const float th = t && t->height() > 0 ? static_cast<float>(t->height()) : s->rect().height;
  const Vector4& bp = s->border();
  // Inner part of the sprite: what repeats.
  const float iu0 = uv.x + bp.x / tw, iu1 = uv.z - bp.z / tw, iv0 = uv.y + bp.y / th, iv1 = uv.w - bp.w / th;
  // A tile is the sprite without its borders, scaled by the multiplier: 100 pixels with borders of
  // 20 and 20 and a multiplier of 2 give 30 units.
  float tileW = (s->rect().width - bp.x - bp.z) / pixelsPerUnitMultiplier_;
  float tileH = (s->rect().height - bp.y - bp.w) / pixelsPerUnitMultiplier_;
  const float x0 = r.xMin() + border.x, x1 = r.xMax() - border.z, y0 = r.yMin() + border.y, y1 = r.yMax() - border.w;
  const Color c = drawnColor();
  // Borders that use up the whole sprite leave nothing to repeat, and a step of zero would keep
  // the loops below from ending.
  if (tileW <= 0 || tileH <= 0) {
    GenerateSimple(mesh);
    return;
  }
  const float innerW = std::max(0.f, x1 - x0), innerH = std::max(0.f, y1 - y0);
  // Counted in double before any quad is made, with cut tiles counting as whole ones: 100 units
  // with 30 unit tiles need 4.
  double count = std::ceil(innerW / tileW) * std::ceil(innerH / tileH);
  if (count > kMaxTiles) {
    // Both sides grow by the square root of the excess, which keeps the tile's shape. A grid of
    // 320 by 200 is 64000 tiles, so k is 2 and 160 by 100 remain.
    const float k = static_cast<float>(std::sqrt(count / kMaxTiles));
    tileW *= k;
    tileH *= k;
  }
  // The centre, tile by tile from the lower-left; the last row and column are cut (UVs too).
  if (fillCenter_)
    for (float y = y0; y < y1; y += tileH) {
      const float yt = std::min(y + tileH, y1);
      const float vt = iv0 + (iv1 - iv0) * (yt - y) / tileH;
      for (float x = x0; x < x1; x += tileW) {
        const float xt = std::min(x + tileW, x1);
        // The last column shows only the share of the tile that fits: 10 units left of a 30 unit
        // tile end a third of the way through the inner UV range, so the picture is cut and not
        // squeezed.
        const float ut = iu0 + (iu1 - iu0) * (xt - x) / tileW;
        AddRect(mesh, x, y, xt, yt, iu0, iv0, ut, vt, c);
      }
    }
  if (!hasBorder()) return;
  // Edges repeat along their length; corners once.
  const float u[4] = {uv.x, iu0, iu1, uv.z};
  const float v[4] = {uv.y, iv0, iv1, uv.w};
  // The bottom and top strips step by the same, possibly enlarged, tile width as the centre, so
  // their seams line up with it.
  for (float x = x0; x < x1; x += tileW) {
    const float xt = std::min(x + tileW, x1);
    const float ut = iu0 + (iu1 - iu0) * (xt - x) / tileW;
    AddRect(mesh, x, r.yMin(), xt, y0, iu0, v[0], ut, v[1], c);
    AddRect(mesh, x, y1, xt, r.yMax(), iu0, v[2], ut, v[3], c);
  }
  // The side strips are cut in v only; across, they keep the full width of their border.
  for (float y = y0; y < y1; y += tileH) {
    const float yt = std::min(y + tileH, y1);
    const float vt = iv0 + (iv1 - iv0) * (yt - y) / tileH;
    AddRect(mesh, r.xMin(), y, x0, yt, u[0], iv0, u[1], vt, c);
    AddRect(mesh, x1, y, r.xMax(), yt, u[2], iv0, u[3], vt, c);
  }
  AddRect(mesh, r.xMin(), r.yMin(), x0, y0, u[0], v[0], u[1], v[1], c);
  AddRect(mesh, x1, r.yMin(), r.xMax(), y0, u[2], v[0], u[3], v[1], c);
  AddRect(mesh, r.xMin(), y1, x0, r.yMax(), u[0], v[2], u[1], v[3], c);
  AddRect(mesh, x1, y1, r.xMax(), r.yMax(), u[2], v[2], u[3], v[3], c);
}

void Image::GenerateFilled(UiMesh& mesh) const {
  const Rect r = DrawingRect();
  const Vector4 uv = OuterUv();
  const Color c = drawnColor();
  if (fillAmount_ <= 0) return;
  if (fillMethod_ == FillMethod::Horizontal || fillMethod_ == FillMethod::Vertical) {
    float x0 = r.xMin(), x1 = r.xMax(), y0 = r.yMin(), y1 = r.yMax();
    float u0 = uv.x, u1 = uv.z, v0 = uv.y, v1 = uv.w;
    if (fillMethod_ == FillMethod::Horizontal) {
      // Position and UV are cut by the same share, so the picture is uncovered and not squeezed.
      // At 0.25 of a width of 200, origin 1 keeps the right 50 units, and any other origin keeps
      // the left 50.
      const float w = r.width * fillAmount_, du = (uv.z - uv.x) * fillAmount_;
      if (fillOrigin_ == 1) { x0 = x1 - w; u0 = u1 - du; }
      else { x1 = x0 + w; u1 = u0 + du; }
    } else {
      const float h = r.height * fillAmount_, dv = (uv.w - uv.y) * fillAmount_;
      if (fillOrigin_ == 1) { y0 = y1 - h; v0 = v1 - dv; }
      else { y1 = y0 + h; v1 = v0 + dv; }
    }
    AddRect(mesh, x0, y0, x1, y1, u0, v0, u1, v1, c);
    return;
  }
  // A complete radial fill is the plain rectangle, so one quad replaces the wedge.
  if (fillAmount_ >= 1) {
    AddRect(mesh, r.xMin(), r.yMin(), r.xMax(), r.yMax(), uv.x, uv.y, uv.z, uv.w, c);
    return;
  }
  // Radial: the rectangle cut by a wedge around a centre (a corner, an edge's middle, or the middle),
  // starting at the origin's ray and turning clockwise (or not) by amount times the span.
  float span = 360, start = -90;
  Vector2 centre = r.center();
  // Keeps the index within the four-entry tables for any int: 5 becomes 1.
  const int o = fillOrigin_ & 3;
  if (fillMethod_ == FillMethod::Radial90) {
    span = 90;
    const Vector2 corners[4] = {{r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}};
    // Each start angle points along one side of its corner, so that 90 degrees clockwise ends on
    // the other side: from the lower-left corner, up (90) to right (0).
    const float starts[4] = {90, 0, -90, 180};
    centre = corners[o];
    start = starts[o];
  } else if (fillMethod_ == FillMethod::Radial180) {
    span = 180;
    const Vector2 mids[4] = {{r.center().x, r.yMin()}, {r.xMin(), r.center().y}, {r.center().x, r.yMax()}, {r.xMax(), r.center().y}};
    // From the middle of an edge, the half turn starts along that edge and sweeps through the
    // rectangle: at the bottom, from left (180) over up to right (0).
    const float starts[4] = {180, 90, 0, -90};
    centre = mids[o];
    start = starts[o];
  } else {
    const float starts[4] = {-90, 0, 90, 180};
    start = starts[o];
  }
  // For a quarter fill from the lower-left corner at amount 0.5, start is 90 and sweep 45:
  // clockwise covers 45 to 90, counter-clockwise 0 to 45.
  const float sweep = span * fillAmount_;
  // As an increasing interval [lo, hi] of angles in degrees. Clockwise turns down from the origin's ray;
  // counter-clockwise turns up from the far ray of the span (the same ray for a full turn).
  const float lo = fillClockwise_ ? start - sweep : start - span;
  const float hi = fillClockwise_ ? start : start - span + sweep;
  // Corners inside the wedge become extra cut angles; without them a triangle would run straight
  // across the corner and miss part of the rectangle.
  std::vector<float> angles{lo};
  const Vector2 rectCorners[4] = {{r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}};
  for (const Vector2& k : rectCorners) {
    const Vector2 d = k - centre;
    // With a corner as centre, that corner has no direction from it and adds no cut.
    if (d.sqrMagnitude() < 1e-12f) continue;
    // The angle is moved by full turns to just above lo, so one comparison with hi decides. For a
    // square filled to 0.75 clockwise from the top, lo is -180 and hi is 90: the lower-left corner
    // at -135 is inside, the upper-left at 135 is not.
    float a = std::atan2(d.y, d.x) * 180 / kPi;
    while (a > lo) a -= 360;
    while (a <= lo) a += 360;
    if (a < hi) angles.push_back(a);
  }
  angles.push_back(hi);
  std::sort(angles.begin(), angles.end());
  // UVs follow from each point's position, so the picture stays in place while the wedge opens.
  auto vertex = [&](Vector2 p) { return UiVertex{Vector3{p.x, p.y, 0}, c, UvAt(p, r, uv)}; };
  const UiVertex mid = vertex(centre);
  for (size_t i = 0; i + 1 < angles.size(); ++i) {
    const Vector2 a = RayExit(centre, angles[i] * kPi / 180, r);
    const Vector2 b = RayExit(centre, angles[i + 1] * kPi / 180, r);
    // Two rays leaving at the same point would give a triangle without area.
    if ((a - b).sqrMagnitude() < 1e-12f) continue;
    mesh.AddTriangle(mid, vertex(a), vertex(b));
  }
}

float Image::preferredWidth() const {
  const Sprite* s = overrideSprite();
  return s ? s->rect().width / pixelsPerUnitMultiplier_ : 0;
}
float Image::preferredHeight() const {
  const Sprite* s = overrideSprite();
  return s ? s->rect().height / pixelsPerUnitMultiplier_ : 0;
}
// Only the types that draw borders have a minimum: the two side borders together, the least width
// at which they need not shrink or overlap.
float Image::minWidth() const {
  if (type_ != Type::Sliced && type_ != Type::Tiled) return 0;
  Vector4 b = BorderInUnits();
  return b.x + b.z;
}
float Image::minHeight() const {
  if (type_ != Type::Sliced && type_ != Type::Tiled) return 0;
  Vector4 b = BorderInUnits();
  return b.y + b.w;
}

// Compares the texture's own alpha at the touched pixel with the threshold, leaving colour and
// tint out. A threshold of 0 or less accepts everything, and one above 1 nothing. Without pixels
// to read the touch is accepted.
bool Image::IsRaycastLocationValid(Vector2 screenPoint, const ScreenProjector* camera) const {
  if (alphaHitTestMinimumThreshold <= 0) return true;
  if (alphaHitTestMinimumThreshold > 1) return false;
  const Sprite* s = overrideSprite();
  const Texture* t = s ? s->texture() : nullptr;
  const UiRect* ur = rectTransform();
  if (!t || !ur || t->pixels().empty()) return true;
  Vector2 local;
  if (!UiGeometry::ScreenPointToLocalPointInRectangle(*ur, screenPoint, camera, local)) return false;
  // Uses the drawn rectangle, so the empty bands beside a sprite with preserved aspect are not
  // hit.
  const Rect r = DrawingRect();
  if (r.width <= 0 || r.height <= 0) return false;
  // Simple mapping of the drawing rectangle onto the sprite's pixels.
  const float fx = (local.x - r.x) / r.width, fy = (local.y - r.y) / r.height;
  if (fx < 0 || fx > 1 || fy < 0 || fy > 1) return false;
  // The clamp matters on the far edge: fx of 1 on a sprite that reaches the texture's end would
  // index one pixel past the row.
  const int px = std::clamp(static_cast<int>(s->rect().x + fx * s->rect().width), 0, t->width() - 1);
  const int pyUp = std::clamp(static_cast<int>(s->rect().y + fy * s->rect().height), 0, t->height() - 1);
  const int row = t->height() - 1 - pyUp;  // pixels are stored top row first
  // Four bytes per pixel with alpha last; the size_t cast keeps the product from overflowing int
  // on large textures.
  const uint8_t alpha = t->pixels()[(static_cast<size_t>(row) * t->width() + px) * 4 + 3];
  return alpha / 255.f >= alphaHitTestMinimumThreshold;
}

void RawImage::SetTexture(Texture* t) {
  if (texture_.get() == t) return;
  texture_ = Ref<Texture>(t);
  SetVerticesDirty();
}

void RawImage::SetUvRect(const Rect& r) {
  if (uvRect_ == r) return;
  uvRect_ = r;
  SetVerticesDirty();
}

void RawImage::SetNativeSize() {
  UiRect* r = rectTransform();
  if (!texture_ || !r) return;
  r->SetAnchorMax(r->anchorMin());
  // Sized to the part of the texture shown: a 256 pixel wide texture with a UV width of 0.5 gives
  // 128.
  r->SetSizeDelta(Vector2{texture_->width() * uvRect_.width, texture_->height() * uvRect_.height});
}

void RawImage::OnPopulateMesh(UiMesh& mesh) {
  const Rect r = GetPixelAdjustedRect();
  // The UV rectangle is passed through unclamped, so it may reach outside 0 to 1; the quad is
  // built even when no texture is set.
  AddRect(mesh, r.xMin(), r.yMin(), r.xMax(), r.yMax(), uvRect_.xMin(), uvRect_.yMin(), uvRect_.xMax(), uvRect_.yMax(),
          drawnColor());
}

}  // namespace engine
