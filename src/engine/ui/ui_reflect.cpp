// Script and template registration of UI rectangles, canvases, groups, graphics, masks and events.
#include "engine/assets/texture.h"
#include "engine/lua/bind.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/ui_event_ref.h"
#include "engine/ui/ui_rect.h"

namespace engine {
namespace {

// UiRect overloads this call for Axis and for int, so the member's address alone would not say
// which one to bind; the wrapper names one signature. Scripts pass 0 for horizontal and 1 for
// vertical. The size wanted becomes a size delta: with a parent 800 wide and anchors at 0.25 and
// 0.75 the span is 400, so a size of 500 gives a delta of 100.
void SetSizeWithCurrentAnchors(UiRect& r, int axis, float size) { r.SetSizeWithCurrentAnchors(axis, size); }
// Scripts hand the edge over as a number, so the C++ enum is rebuilt here.
void SetInsetAndSizeFromParentEdge(UiRect& r, int edge, float inset, float size) {
  // The cast holds only while Edge keeps the numbers of the "Edge" table registered below: Left 0,
  // Right 1, Top 2, Bottom 3.
  r.SetInsetAndSizeFromParentEdge(static_cast<UiRect::Edge>(edge), inset, size);
}
// The member fills an array of the caller's; a script gets a list as the return value instead. The
// order is the member's: bottom-left, top-left, top-right, bottom-right.
std::vector<Vector3> WorldCorners(UiRect& r) {
  Vector3 c[4];
  r.GetWorldCorners(c);
  // The corners are copied out, so a list a script keeps does not follow the rectangle when it
  // later moves.
  return {c[0], c[1], c[2], c[3]};
}
// Same order as WorldCorners, but measured from the pivot: a 100 by 100 rectangle with its pivot
// in the middle gives (-50, -50), (-50, 50), (50, 50), (50, -50).
std::vector<Vector3> LocalCorners(UiRect& r) {
  Vector3 c[4];
  r.GetLocalCorners(c);
  return {c[0], c[1], c[2], c[3]};
}
// Asks the rectangle at each read, so a script sees the canvas that applies now, not the one from
// when it first asked.
Canvas* RectCanvas(UiRect& r) { return r.canvas(); }
// Runs the canvas's layout before returning, so a script can read the resulting sizes on its next
// line. Scripts know it as ForceUpdateCanvas.
void ForceUpdate(Canvas& c) { c.UpdateLayout(); }
int GraphicCount(Canvas& c) { return static_cast<int>(c.graphics().size()); }
Canvas* GraphicCanvas(Graphic& g) { return g.canvas(); }
// Counted from the indices, six to a quad: 54 indices read as 9 quads here and as 18 triangles
// below. Loose triangles are counted in too, so three of them (9 indices) read as 1 quad.
int QuadCount(Graphic& g) { return g.mesh().quadCount(); }
int TriangleCount(Graphic& g) { return g.mesh().triangleCount(); }
float CanvasScaleFactor(Canvas& c) { return c.scaleFactor(); }

// The image's enums cross to scripts as plain numbers, matched by the "Type" and "FillMethod"
// tables below.
int ImageType(Image& i) { return static_cast<int>(i.type()); }
// The bounds are those of the "Type" table, Simple 0 to Filled 3. A new type needs the bound, the
// message and the table changed together.
void SetImageType(Image& i, int t) {
  // Thrown before the image is touched: a script that sets 4 gets the error and the image keeps
  // its old type.
  if (t < 0 || t > 3) throw std::invalid_argument("Image.type must be 0..3");
  i.SetType(static_cast<Image::Type>(t));
}
int FillMethodOf(Image& i) { return static_cast<int>(i.fillMethod()); }
// As for the type, but with five methods, Horizontal 0 to Radial360 4, so 4 is accepted here and
// refused there.
void SetFillMethodOf(Image& i, int m) {
  if (m < 0 || m > 4) throw std::invalid_argument("Image.fillMethod must be 0..4");
  i.SetFillMethod(static_cast<Image::FillMethod>(m));
}

}  // namespace

// A property with two functions writes through its setter, one with a single function offers no
// setter, and a field is bound to the data member itself, with no setter run. The enumeration
// tables are literals kept in step with the C++ enums by hand. The fillOrigin numbers depend on
// the fill method: 1 is Right for Horizontal, Top for Vertical, TopLeft for Radial90, Left for
// Radial180 and Right again for Radial360, so a script changing the method should set the origin
// as well.
HEARTH_REGISTER {
  using lua::ClassBuilder;

  ClassBuilder<UiRect>("Engine.UI.UiRect")
      .base<Transform>()
      .property<&UiRect::anchorMin, &UiRect::SetAnchorMin>("anchorMin")
      .property<&UiRect::anchorMax, &UiRect::SetAnchorMax>("anchorMax")
      .property<&UiRect::pivot, &UiRect::SetPivot>("pivot")
      .property<&UiRect::anchoredPosition, &UiRect::SetAnchoredPosition>("anchoredPosition")
      .property<&UiRect::anchoredPosition3D, &UiRect::SetAnchoredPosition3D>("anchoredPosition3D")
      .property<&UiRect::sizeDelta, &UiRect::SetSizeDelta>("sizeDelta")
      .property<&UiRect::offsetMin, &UiRect::SetOffsetMin>("offsetMin")
      .property<&UiRect::offsetMax, &UiRect::SetOffsetMax>("offsetMax")
      .property<&UiRect::rect>("rect")
      .property<&RectCanvas>("canvas")
      .method<&SetSizeWithCurrentAnchors>("SetSizeWithCurrentAnchors")
      .method<&SetInsetAndSizeFromParentEdge>("SetInsetAndSizeFromParentEdge")
      .method<&WorldCorners>("GetWorldCorners")
      .method<&LocalCorners>("GetLocalCorners")
      .enumeration("Axis", {{"Horizontal", 0}, {"Vertical", 1}})
      .enumeration("Edge", {{"Left", 0}, {"Right", 1}, {"Top", 2}, {"Bottom", 3}});

  ClassBuilder<UiBehaviour>("Engine.UI.UiBehaviour").base<Behaviour>().property<&UiBehaviour::rectTransform>("rectTransform");

  ClassBuilder<Canvas>("Engine.UI.Canvas")
      .base<UiBehaviour>()
      .field<&Canvas::sortingOrder>("sortingOrder")
      .field<&Canvas::sortingLayer>("sortingLayer")
      .field<&Canvas::planeDistance>("planeDistance")
      .field<&Canvas::renderMode>("renderMode")
      .field<&Canvas::overrideSorting>("overrideSorting")
      .field<&Canvas::additionalShaderChannels>("additionalShaderChannels")
      .property<&Canvas::isRootCanvas>("isRootCanvas")
      .property<&Canvas::rootCanvas>("rootCanvas")
      .property<&CanvasScaleFactor>("scaleFactor")
      .property<&Canvas::renderOrder>("renderOrder")
      .property<&GraphicCount>("graphicCount")
      .method<&ForceUpdate>("ForceUpdateCanvas")
      .enumeration("RenderMode", {{"ScreenSpaceOverlay", 0}, {"ScreenSpaceCamera", 1}, {"WorldSpace", 2}});

  ClassBuilder<CanvasScaler>("Engine.UI.CanvasScaler")
      .base<Behaviour>()
      .field<&CanvasScaler::uiScaleMode>("uiScaleMode")
      .field<&CanvasScaler::referenceResolution>("referenceResolution")
      .field<&CanvasScaler::screenMatchMode>("screenMatchMode")
      .field<&CanvasScaler::matchWidthOrHeight>("matchWidthOrHeight")
      .field<&CanvasScaler::scaleFactor>("scaleFactor")
      .field<&CanvasScaler::defaultSpriteDPI>("defaultSpriteDPI")
      .field<&CanvasScaler::fallbackScreenDPI>("fallbackScreenDPI")
      .method<&CanvasScaler::ScaleFactor>("ScaleFactor")
      .enumeration("ScaleMode", {{"ConstantPixelSize", 0}, {"ScaleWithScreenSize", 1}, {"ConstantPhysicalSize", 2}})
      .enumeration("MatchMode", {{"MatchWidthOrHeight", 0}, {"Expand", 1}, {"Shrink", 2}});

  ClassBuilder<CanvasGroup>("Engine.UI.CanvasGroup")
      .base<Behaviour>()
      .field<&CanvasGroup::alpha>("alpha")
      .field<&CanvasGroup::interactable>("interactable")
      .field<&CanvasGroup::blocksRaycasts>("blocksRaycasts")
      .field<&CanvasGroup::ignoreParentGroups>("ignoreParentGroups");

  ClassBuilder<Graphic>("Engine.UI.Graphic")
      .base<UiBehaviour>()
      .property<&Graphic::color, &Graphic::SetColor>("color")
      .field<&Graphic::raycastTarget>("raycastTarget")
      .field<&Graphic::raycastPadding>("raycastPadding")
      .property<&GraphicCanvas>("canvas")
      .property<&Graphic::material, &Graphic::SetMaterial>("material")
      .property<&Graphic::depth>("depth")
      .property<&QuadCount>("quadCount")
      .property<&TriangleCount>("triangleCount")
      .method<&Graphic::SetAllDirty>("SetAllDirty")
      .method<&Graphic::SetVerticesDirty>("SetVerticesDirty")
      .method<&Graphic::SetLayoutDirty>("SetLayoutDirty");

  ClassBuilder<EmptyGraphic>("Engine.UI.EmptyGraphic").base<Graphic>();

  ClassBuilder<Image>("Engine.UI.Image")
      .base<Graphic>()
      .property<&Image::sprite, &Image::SetSprite>("sprite")
      .property<&Image::overrideSprite, &Image::SetOverrideSprite>("overrideSprite")
      .property<&ImageType, &SetImageType>("type")
      .property<&Image::preserveAspect, &Image::SetPreserveAspect>("preserveAspect")
      .property<&Image::fillCenter, &Image::SetFillCenter>("fillCenter")
      .property<&FillMethodOf, &SetFillMethodOf>("fillMethod")
      .property<&Image::fillAmount, &Image::SetFillAmount>("fillAmount")
      .property<&Image::fillClockwise, &Image::SetFillClockwise>("fillClockwise")
      .property<&Image::fillOrigin, &Image::SetFillOrigin>("fillOrigin")
      .property<&Image::pixelsPerUnitMultiplier, &Image::SetPixelsPerUnitMultiplier>("pixelsPerUnitMultiplier")
      .field<&Image::alphaHitTestMinimumThreshold>("alphaHitTestMinimumThreshold")
      .property<&Image::hasBorder>("hasBorder")
      .method<&Image::SetNativeSize>("SetNativeSize")
      .enumeration("Type", {{"Simple", 0}, {"Sliced", 1}, {"Tiled", 2}, {"Filled", 3}})
      .enumeration("FillMethod", {{"Horizontal", 0}, {"Vertical", 1}, {"Radial90", 2}, {"Radial180", 3}, {"Radial360", 4}})
      .enumeration("OriginHorizontal", {{"Left", 0}, {"Right", 1}})
      .enumeration("OriginVertical", {{"Bottom", 0}, {"Top", 1}})
      .enumeration("Origin90", {{"BottomLeft", 0}, {"TopLeft", 1}, {"TopRight", 2}, {"BottomRight", 3}})
      .enumeration("Origin180", {{"Bottom", 0}, {"Left", 1}, {"Top", 2}, {"Right", 3}})
      .enumeration("Origin360", {{"Bottom", 0}, {"Right", 1}, {"Top", 2}, {"Left", 3}});

  ClassBuilder<RawImage>("Engine.UI.RawImage")
      .base<Graphic>()
      .property<&RawImage::texture, &RawImage::SetTexture>("texture")
      .property<&RawImage::uvRect, &RawImage::SetUvRect>("uvRect")
      .method<&RawImage::SetNativeSize>("SetNativeSize");

  ClassBuilder<RectMask>("Engine.UI.RectMask").base<UiBehaviour>().field<&RectMask::padding>("padding");
}

}  // namespace engine
