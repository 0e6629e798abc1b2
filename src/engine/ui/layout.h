#pragma once
// Automatic layout: elements report minimum, preferred and flexible sizes; controllers (layout groups,
// content size fitters) set rectangles from them. A change marks the outermost controller above it, whose
// canvas rebuilds it once in its next pass: sizes are gathered children first, then set parents first,
// horizontal before vertical.
namespace engine {

class UiRect;

class ILayoutElement {
 public:
  virtual ~ILayoutElement() = default;
  // Gather this element's sizes along an axis (children are already gathered).
  virtual void CalculateLayoutInputHorizontal() {}
  virtual void CalculateLayoutInputVertical() {}
  virtual float minWidth() const { return 0; }
  virtual float preferredWidth() const { return 0; }
  virtual float flexibleWidth() const { return -1; }
  virtual float minHeight() const { return 0; }
  virtual float preferredHeight() const { return 0; }
  virtual float flexibleHeight() const { return -1; }
  // Elements of higher priority win when several on one object answer (LayoutElement overrides).
  virtual int layoutPriority() const { return 0; }
};

class ILayoutController {
 public:
  virtual ~ILayoutController() = default;
  virtual void SetLayoutHorizontal() = 0;
  virtual void SetLayoutVertical() = 0;
};

// A controller that sets its children (layout groups), as opposed to itself (fitters).
class ILayoutGroup : public ILayoutController {};

// Ignored by the layout groups above.
class ILayoutIgnorer {
 public:
  virtual ~ILayoutIgnorer() = default;
  virtual bool ignoreLayout() const = 0;
};

struct LayoutUtility {
  // The size an object's layout elements report, -1 where none do (flexible), honouring priority.
  static float GetMinSize(const UiRect& rect, int axis);
  static float GetPreferredSize(const UiRect& rect, int axis);
  static float GetFlexibleSize(const UiRect& rect, int axis);
  static float GetMinWidth(const UiRect& r) { return GetMinSize(r, 0); }
  static float GetPreferredWidth(const UiRect& r) { return GetPreferredSize(r, 0); }
  static float GetMinHeight(const UiRect& r) { return GetMinSize(r, 1); }
  static float GetPreferredHeight(const UiRect& r) { return GetPreferredSize(r, 1); }
};

struct LayoutRebuilder {
  // Queues the outermost layout controller at or above the rectangle in its canvas.
  static void MarkLayoutForRebuild(UiRect& rect);
  // Runs the controllers of the subtree now.
  static void Rebuild(UiRect& rect);
  static void ForceRebuildLayoutImmediate(UiRect& rect) { Rebuild(rect); }
};

}  // namespace engine
