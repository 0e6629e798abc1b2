// Script and template registration of UI rectangles, canvases and canvas scalers.
#include "engine/lua/bind.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_rect.h"

namespace engine {

HEARTH_REGISTER {
  using lua::ClassBuilder;
  ClassBuilder<UiRect>("Engine.UI.UiRect")
      .base<Transform>()
      .property<&UiRect::anchorMin, &UiRect::SetAnchorMin>("anchorMin")
      .property<&UiRect::anchorMax, &UiRect::SetAnchorMax>("anchorMax")
      .property<&UiRect::pivot, &UiRect::SetPivot>("pivot")
      .property<&UiRect::anchoredPosition, &UiRect::SetAnchoredPosition>("anchoredPosition")
      .property<&UiRect::sizeDelta, &UiRect::SetSizeDelta>("sizeDelta")
      .property<&UiRect::offsetMin, &UiRect::SetOffsetMin>("offsetMin")
      .property<&UiRect::offsetMax, &UiRect::SetOffsetMax>("offsetMax")
      .property<&UiRect::rect>("rect");

  ClassBuilder<Canvas>("Engine.UI.Canvas")
      .base<Behaviour>()
      .field<&Canvas::sortingOrder>("sortingOrder")
      .field<&Canvas::planeDistance>("planeDistance")
      .field<&Canvas::renderMode>("renderMode")
      .enumeration("RenderMode", {{"ScreenSpaceOverlay", 0}, {"ScreenSpaceCamera", 1}, {"WorldSpace", 2}});

  ClassBuilder<CanvasScaler>("Engine.UI.CanvasScaler")
      .base<Behaviour>()
      .field<&CanvasScaler::uiScaleMode>("uiScaleMode")
      .field<&CanvasScaler::referenceResolution>("referenceResolution")
      .field<&CanvasScaler::screenMatchMode>("screenMatchMode")
      .field<&CanvasScaler::matchWidthOrHeight>("matchWidthOrHeight")
      .method<&CanvasScaler::ScaleFactor>("ScaleFactor")
      .enumeration("ScaleMode", {{"ConstantPixelSize", 0}, {"ScaleWithScreenSize", 1}, {"ConstantPhysicalSize", 2}})
      .enumeration("MatchMode", {{"MatchWidthOrHeight", 0}, {"Expand", 1}, {"Shrink", 2}});
}

}  // namespace engine
