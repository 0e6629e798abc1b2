#pragma once
// An image: a sprite (or plain colour) drawn simple, sliced by the sprite's border, tiled, or filled
// part-way (horizontal, vertical, radial 90/180/360) from an origin by an amount.
#include "engine/core/object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"

namespace engine {

class Sprite;
class Texture;

class Image : public Graphic, public ILayoutElement {
 public:
  enum class Type { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
  enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };
  // Origins per method: horizontal Left/Right, vertical Bottom/Top, radial 90 corners BottomLeft, TopLeft,
  // TopRight, BottomRight; radial 180 and 360 edges Bottom, Left, Top, Right.
  enum class OriginHorizontal { Left = 0, Right = 1 };
  enum class OriginVertical { Bottom = 0, Top = 1 };
  enum class Origin90 { BottomLeft = 0, TopLeft = 1, TopRight = 2, BottomRight = 3 };
  enum class Origin180 { Bottom = 0, Left = 1, Top = 2, Right = 3 };
  enum class Origin360 { Bottom = 0, Right = 1, Top = 2, Left = 3 };

  Sprite* sprite() const;
  void SetSprite(Sprite* s);
  // Shown instead of the sprite while set (the sprite-swap transition uses it).
  Sprite* overrideSprite() const;
  void SetOverrideSprite(Sprite* s);

  Type type() const { return type_; }
  void SetType(Type t);
  bool preserveAspect() const { return preserveAspect_; }
  void SetPreserveAspect(bool on);
  bool fillCenter() const { return fillCenter_; }
  void SetFillCenter(bool on);
  FillMethod fillMethod() const { return fillMethod_; }
  void SetFillMethod(FillMethod m);
  // 0..1, clamped.
  float fillAmount() const { return fillAmount_; }
  void SetFillAmount(float amount);
  bool fillClockwise() const { return fillClockwise_; }
  void SetFillClockwise(bool on);
  int fillOrigin() const { return fillOrigin_; }
  void SetFillOrigin(int origin);
  // Sprite pixels per UI unit (1: one sprite pixel is one UI unit); multiplies the sliced border and tile size.
  float pixelsPerUnitMultiplier() const { return pixelsPerUnitMultiplier_; }
  void SetPixelsPerUnitMultiplier(float m);
  // Only the parts with alpha at least this catch raycasts (0: the whole rectangle).
  float alphaHitTestMinimumThreshold = 0;

  bool hasBorder() const;
  // Sizes the rectangle to the sprite's pixel size.
  void SetNativeSize();

  bool IsRaycastLocationValid(Vector2 screenPoint, const ScreenProjector* camera) const override;

  // Layout: the sprite's size (sliced and tiled: its border), flexible nowhere.
  float preferredWidth() const override;
  float preferredHeight() const override;
  float minWidth() const override;
  float minHeight() const override;

 protected:
  void OnPopulateMesh(UiMesh& mesh) override;

 private:
  void GenerateSimple(UiMesh& mesh) const;
  void GenerateSliced(UiMesh& mesh) const;
  void GenerateTiled(UiMesh& mesh) const;
  void GenerateFilled(UiMesh& mesh) const;
  Rect DrawingRect() const;
  // The sprite's UVs (xmin, ymin, xmax, ymax) and border scaled to UI units (left, bottom, right, top).
  Vector4 OuterUv() const;
  Vector4 BorderInUnits() const;

  Ref<Sprite> sprite_;
  Ref<Sprite> overrideSprite_;
  Type type_ = Type::Simple;
  bool preserveAspect_ = false;
  bool fillCenter_ = true;
  FillMethod fillMethod_ = FillMethod::Radial360;
  float fillAmount_ = 1;
  bool fillClockwise_ = true;
  int fillOrigin_ = 0;
  float pixelsPerUnitMultiplier_ = 1;
};

// A texture drawn whole or through a UV rectangle.
class RawImage : public Graphic {
 public:
  Texture* texture() const;
  void SetTexture(Texture* t);
  const Rect& uvRect() const { return uvRect_; }
  void SetUvRect(const Rect& r);
  void SetNativeSize();

 protected:
  void OnPopulateMesh(UiMesh& mesh) override;

 private:
  Ref<Texture> texture_;
  Rect uvRect_{0, 0, 1, 1};
};

}  // namespace engine
