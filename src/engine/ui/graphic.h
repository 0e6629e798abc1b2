#pragma once
// Something a canvas draws: a colour, geometry built from its rectangle (rebuilt only when marked dirty), and
// whether it is a raycast target. Base of Image, RawImage, Text and EmptyGraphic.
#include "engine/assets/material.h"
#include "engine/core/math/color.h"
#include "engine/core/math/rect.h"
#include "engine/core/math/vector2.h"
#include "engine/core/math/vector4.h"
#include "engine/core/object.h"
#include "engine/ui/ui_behaviour.h"
#include "engine/ui/ui_vertex.h"

namespace engine {

class Canvas;
class ScreenProjector;

class Graphic : public UiBehaviour {
 public:
  const Color& color() const { return color_; }
  void SetColor(const Color& c);
  bool raycastTarget = true;
  // Grows (negative) or shrinks (positive) the raycast area: left, bottom, right, top.
  Vector4 raycastPadding{0, 0, 0, 0};

  // The canvas that draws this graphic (nearest above), or null.
  Canvas* canvas() const;
  // Index in the canvas's drawing order, back to front; -1 when not drawn (inactive, disabled, no canvas).
  int depth() const;

  // Every filter a raycast applies to this one graphic: active and enabled, a raycast target, the point
  // inside the padded rectangle and inside every enclosing RectMask, no canvas group above blocking
  // raycasts, and the graphic's own IsRaycastLocationValid.
  bool Raycast(Vector2 screenPoint, const ScreenProjector* camera) const;
  // Axis-aligned screen bounds of the rectangle (padding applied), for a raycaster's quick reject.
  Rect screenRect(const ScreenProjector* camera = nullptr) const;
  virtual bool IsRaycastLocationValid(Vector2 /*screenPoint*/, const ScreenProjector* /*camera*/) const { return true; }

  // The geometry, rebuilt now if dirty.
  const UiMesh& mesh();
  void SetVerticesDirty();
  void SetLayoutDirty();
  void SetAllDirty() { SetVerticesDirty(); SetLayoutDirty(); }
  bool verticesDirty() const { return verticesDirty_; }
  // Rebuilds the geometry if dirty (called by the canvas's rebuild pass).
  void Rebuild();
  long long rebuildCount() const { return rebuildCount_; }

  // A multiplier the controls' colour transitions fade in over the base colour (white: none).
  const Color& tint() const { return tint_; }
  void SetTint(const Color& c);
  // The colour drawn: colour times tint.
  Color drawnColor() const { return Color{color_.r * tint_.r, color_.g * tint_.g, color_.b * tint_.b, color_.a * tint_.a}; }

  // The material the graphic draws with (its program and properties); none: the default UI program.
  Material* material() const { return material_.get(); }
  void SetMaterial(Material* material) { material_ = Ref<Material>(material); }

  // The alpha a canvas group above multiplies into the drawn colour.
  float inheritedAlpha() const;

  // The pixel-aligned rectangle the geometry fills (the rectangle itself, by default).
  Rect GetPixelAdjustedRect() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnRectChanged() override;
  void OnCanvasHierarchyChanged() override;

 protected:
  virtual void OnPopulateMesh(UiMesh& mesh);

  Color color_{1, 1, 1, 1};
  Color tint_{1, 1, 1, 1};

 private:
  friend class Canvas;
  UiMesh mesh_;
  Ref<Material> material_;
  bool verticesDirty_ = true;
  long long rebuildCount_ = 0;
  void MarkOrdersDirty();
  mutable int depth_ = -1;
  // The canvas whose drawing list holds this graphic (it may differ from canvas() after a move).
  mutable Ref<Canvas> orderedBy_;
};

// A raycast target that draws nothing: catches or blocks touches on an invisible area.
class EmptyGraphic : public Graphic {
 protected:
  void OnPopulateMesh(UiMesh& mesh) override { mesh.Clear(); }
};

}  // namespace engine
