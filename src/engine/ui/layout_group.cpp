/*
 * Sizes and places child rectangles in rows, columns or grids, and fits a rectangle to its own
 * reported size. Each axis takes two steps during a rebuild: the calculation stores minimum,
 * preferred and flexible totals in total_, then the placement works from the rectangle's actual
 * size, with rows and columns also reading those totals. The horizontal axis must be finished
 * first, because a grid's row count can depend on its final width. Changes only mark the layout
 * through LayoutRebuilder, which picks the outermost controller to rebuild.
 */
#include "engine/ui/layout_group.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/ui/ui_rect.h"

namespace engine {
namespace {

struct ChildSizes {
  float min, preferred, flexible;
};

// A child whose size is not controlled reports its current size as both minimum and preferred.
// Otherwise its layout elements answer, and flexible comes out as 0 when none has an opinion, so
// it can be summed. forceExpand lifts flexible to at least 1, which gives the child a share of
// spare room it never asked for.
ChildSizes SizesOf(const UiRect& child, int axis, bool controlSize, bool forceExpand) {
  ChildSizes s{};
  if (!controlSize) {
    s.min = s.preferred = child.sizeDelta()[axis];
    s.flexible = 0;
  } else {
    s.min = LayoutUtility::GetMinSize(child, axis);
    s.preferred = LayoutUtility::GetPreferredSize(child, axis);
    s.flexible = LayoutUtility::GetFlexibleSize(child, axis);
  }
  if (forceExpand) s.flexible = std::max(s.flexible, 1.f);
  return s;
}

}  // namespace

// Setting children during a rebuild can lead back here; LayoutRebuilder ignores marks while it is
// rebuilding, so this does not loop.
void LayoutGroup::SetDirty() {
  if (UiRect* r = rectTransform()) LayoutRebuilder::MarkLayoutForRebuild(*r);
}
void LayoutGroup::OnEnable() { SetDirty(); }
void LayoutGroup::OnDisable() {
  // The parent's group (if any) must hear that this object's sizes are gone.
  if (UiRect* r = rectTransform()) LayoutRebuilder::MarkLayoutForRebuild(*r);
}
void LayoutGroup::OnRectChanged() { SetDirty(); }
void LayoutGroup::OnChildrenChanged() { SetDirty(); }

// The children that take part, in hierarchy order: active rectangles without an enabled component
// that asks to be ignored. Calculation and placement both use this list, so they agree on which
// children count.
std::vector<UiRect*> LayoutGroup::Children() const {
  std::vector<UiRect*> out;
  UiRect* r = rectTransform();
  if (!r) return out;
  for (Transform* t : r->children()) {
    auto* child = dynamic_cast<UiRect*>(t);
    if (!child || !child->sceneObject()->activeInHierarchy()) continue;
    bool ignored = false;
    for (auto& c : child->sceneObject()->components())
      if (auto* i = dynamic_cast<ILayoutIgnorer*>(c.get())) {
        auto* b = dynamic_cast<Behaviour*>(c.get());
        if ((!b || b->isActiveAndEnabled()) && i->ignoreLayout()) ignored = true;
      }
    if (!ignored) out.push_back(child);
  }
  return out;
}

// Relies on childAlignment being numbered row by row, three to a row. Value 5 gives 5 % 3 = 2, so
// 1.0 across (right), and 5 / 3 = 1, so 0.5 down (middle).
float LayoutGroup::AlignmentOnAxis(int axis) const {
  const int a = static_cast<int>(childAlignment);
  return axis == 0 ? (a % 3) * 0.5f : (a / 3) * 0.5f;
}

// Distance from the left or top edge to the content. With width 200, padding 10 on both sides,
// content 100 and centre alignment: 10 + (200 - 120) * 0.5 = 50. When the content is too large the
// spare room is negative, and centred content sticks out on both sides.
float LayoutGroup::StartOffset(int axis, float requiredWithoutPadding) const {
  const UiRect* r = rectTransform();
  const float required = requiredWithoutPadding + (axis == 0 ? padding.horizontal() : padding.vertical());
  const float available = r ? r->rect().size()[axis] : 0;
  return (axis == 0 ? padding.left : padding.top) + (available - required) * AlignmentOnAxis(axis);
}

// Vertical positions are measured from the top edge, so a larger pos lies further down.
void LayoutGroup::SetChildAlongAxis(UiRect& child, int axis, float pos, float size) const {
  child.SetInsetAndSizeFromParentEdge(axis == 0 ? UiRect::Edge::Left : UiRect::Edge::Top, pos, size);
}

void LayoutGroup::SetChildAlongAxis(UiRect& child, int axis, float pos) const {
  child.SetInsetAndSizeFromParentEdge(axis == 0 ? UiRect::Edge::Left : UiRect::Edge::Top, pos, child.sizeDelta()[axis]);
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis, bool vertical) {
  const float pad = static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
  const bool control = axis == 0 ? childControlWidth : childControlHeight;
  const bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
  float totalMin = pad, totalPreferred = pad, totalFlexible = 0;
  // True when the axis handled is not the one children are stacked along: width in a vertical
  // group, height in a horizontal one. Across the stack the largest child decides; along it sizes
  // and spacing add up.
  const bool across = vertical ^ (axis == 1);
  const auto kids = Children();
  for (UiRect* c : kids) {
    const ChildSizes s = SizesOf(*c, axis, control, expand);
    if (across) {
      totalMin = std::max(s.min + pad, totalMin);
      totalPreferred = std::max(s.preferred + pad, totalPreferred);
      totalFlexible = std::max(s.flexible, totalFlexible);
    } else {
      totalMin += s.min + spacing;
      totalPreferred += s.preferred + spacing;
      totalFlexible += s.flexible;
    }
  }
  // The loop added a gap after every child, but n children have n - 1 gaps. Three children of 40
  // with spacing 5 and padding 10 need 10 + 3 * 45 - 5 = 140. An empty group keeps just its
  // padding.
  if (!across && !kids.empty()) {
    totalMin -= spacing;
    totalPreferred -= spacing;
  }
  total_[axis] = Totals{totalMin, std::max(totalMin, totalPreferred), totalFlexible};
}

// Call after CalcAlongAxis for the same axis, since total_ must describe the current children.
void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis, bool vertical) {
  const UiRect* r = rectTransform();
  if (!r) return;
  const float size = r->rect().size()[axis];
  const bool control = axis == 0 ? childControlWidth : childControlHeight;
  const bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
  const float alignment = AlignmentOnAxis(axis);
  const bool across = vertical ^ (axis == 1);
  auto kids = Children();
  if (reverseArrangement) std::reverse(kids.begin(), kids.end());
  if (across) {
    const float inner = size - (axis == 0 ? padding.horizontal() : padding.vertical());
    for (UiRect* c : kids) {
      const ChildSizes s = SizesOf(*c, axis, control, expand);
      // With size 200 and inner 180, a child with minimum 50 and preferred 120 gets 120; if it is
      // flexible it gets the full 180.
      const float required = std::clamp(inner, s.min, s.flexible > 0 ? size : std::max(s.min, s.preferred));
      const float start = StartOffset(axis, required);
      // An uncontrolled child keeps its size and is moved within its slot: a child of 60 in a slot
      // of 180, centred, shifts by 60.
      if (control) SetChildAlongAxis(*c, axis, start, required);
      else SetChildAlongAxis(*c, axis, start + (required - c->sizeDelta()[axis]) * alignment);
    }
    return;
  }
  float pos = static_cast<float>(axis == 0 ? padding.left : padding.top);
  float flexibleMultiplier = 0;
  const float surplus = size - total_[axis].preferred;
  if (surplus > 0) {
    // With nobody to stretch, the whole run is aligned as one block; StartOffset adds the padding
    // itself, so it is taken off first. Otherwise the surplus is split by flexible weight: 300
    // available, 240 preferred and a flexible total of 2 give 30 per unit.
    if (total_[axis].flexible == 0)
      pos = StartOffset(axis, total_[axis].preferred - (axis == 0 ? padding.horizontal() : padding.vertical()));
    else
      flexibleMultiplier = surplus / total_[axis].flexible;
  }
  // How far children grow from minimum towards preferred. Totals of 100 and 200 in a size of 150
  // give 0.5, so a child of 20 to 60 gets 40. Below the total minimum it stays 0 and the children
  // overrun the group. Equal totals would divide by zero and need no blending.
  float minMaxLerp = 0;
  if (total_[axis].min != total_[axis].preferred)
    minMaxLerp = std::clamp((size - total_[axis].min) / (total_[axis].preferred - total_[axis].min), 0.f, 1.f);
  for (UiRect* c : kids) {
    const ChildSizes s = SizesOf(*c, axis, control, expand);
    float childSize = s.min + (s.preferred - s.min) * minMaxLerp + s.flexible * flexibleMultiplier;
    if (control) SetChildAlongAxis(*c, axis, pos, childSize);
    else SetChildAlongAxis(*c, axis, pos + (childSize - c->sizeDelta()[axis]) * alignment);
    // Advances by the slot, not the child's own size, so an uncontrolled child does not shift
    // those after it.
    pos += childSize + spacing;
  }
}

// Cells have a fixed size, so only the number of children matters here, not the sizes they report.
// Without a constraint one column is the minimum and a roughly square grid is preferred: 7
// children give 3 columns.
void GridLayoutGroup::CalculateLayoutInputHorizontal() {
  const int n = static_cast<int>(Children().size());
  int minColumns = 0, preferredColumns = 0;
  if (constraint == Constraint::FixedColumnCount) {
    minColumns = preferredColumns = std::max(1, constraintCount);
  } else if (constraint == Constraint::FixedRowCount) {
    // Rounds up, with 0.001 taken off so that a float error on an exact division does not add a
    // column: 7 children in 3 rows need 3 columns, 6 need 2.
    minColumns = preferredColumns = static_cast<int>(std::ceil(n / static_cast<float>(std::max(1, constraintCount)) - 0.001f));
  } else {
    minColumns = 1;
    preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
  }
  const float pad = static_cast<float>(padding.horizontal());
  total_[0] = Totals{pad + (cellSize.x + spacing.x) * minColumns - spacing.x,
                     pad + (cellSize.x + spacing.x) * preferredColumns - spacing.x, -1};
}

void GridLayoutGroup::CalculateLayoutInputVertical() {
  const int n = static_cast<int>(Children().size());
  int minRows = 0;
  if (constraint == Constraint::FixedColumnCount) {
    minRows = static_cast<int>(std::ceil(n / static_cast<float>(std::max(1, constraintCount)) - 0.001f));
  } else if (constraint == Constraint::FixedRowCount) {
    minRows = std::max(1, constraintCount);
  } else {
    const UiRect* r = rectTransform();
    const float width = r ? r->rect().width : 0;
    // One spacing is added because the last column has no gap after it: width 200, padding 20,
    // cell 50 and spacing 5 give 185 / 55, so 3 columns. The 0.001 lets an exact fit count. The
    // width read here must already be final.
    const int cellCountX = std::max(1, static_cast<int>(std::floor((width - padding.horizontal() + spacing.x + 0.001f) /
                                                                   (cellSize.x + spacing.x))));
    minRows = static_cast<int>(std::ceil(n / static_cast<float>(cellCountX)));
  }
  const float space = padding.vertical() + (cellSize.y + spacing.y) * minRows - spacing.y;
  total_[1] = Totals{space, space, -1};
}

void GridLayoutGroup::SetCellsAlongAxis(int axis) {
  const auto kids = Children();
  // Sizes first (horizontal pass); positions of both axes in the vertical pass, once sizes are known.
  if (axis == 0) {
    for (UiRect* c : kids) {
      c->SetInsetAndSizeFromParentEdge(UiRect::Edge::Left, 0, cellSize.x);
      c->SetInsetAndSizeFromParentEdge(UiRect::Edge::Top, 0, cellSize.y);
    }
    return;
  }
  const UiRect* r = rectTransform();
  if (!r || kids.empty()) return;
  const int n = static_cast<int>(kids.size());
  const float width = r->rect().width, height = r->rect().height;
  int cellCountX = 1, cellCountY = 1;
  if (constraint == Constraint::FixedColumnCount) {
    cellCountX = std::max(1, constraintCount);
    // Whole-number division rounded up: 7 children in 3 columns give 9 / 3 = 3 rows.
    cellCountY = (n + cellCountX - 1) / cellCountX;
  } else if (constraint == Constraint::FixedRowCount) {
    cellCountY = std::max(1, constraintCount);
    cellCountX = (n + cellCountY - 1) / cellCountY;
  } else {
    // Columns are counted as in CalculateLayoutInputVertical; change both together, or the
    // reported height stops matching the grid.
    cellCountX = cellSize.x + spacing.x <= 0
                     ? INT_MAX
                     : std::max(1, static_cast<int>(std::floor((width - padding.horizontal() + spacing.x + 0.001f) /
                                                               (cellSize.x + spacing.x))));
    cellCountY = cellSize.y + spacing.y <= 0
                     ? INT_MAX
                     : std::max(1, static_cast<int>(std::floor((height - padding.vertical() + spacing.y + 0.001f) /
                                                               (cellSize.y + spacing.y))));
  }
  // Relies on startCorner's numbering: the remainder picks left or right, the quotient top or
  // bottom, so 3 is the bottom right.
  const int cornerX = static_cast<int>(startCorner) % 2, cornerY = static_cast<int>(startCorner) / 2;
  int perMainAxis, actualX, actualY;
  // perMainAxis is how many cells fill a line before wrapping. actualX and actualY describe the
  // block to align, so 2 children in a 3-column grid are centred as 2 columns.
  if (startAxis == Axis::Horizontal) {
    perMainAxis = cellCountX;
    actualX = std::clamp(cellCountX, 1, n);
    actualY = std::clamp(cellCountY, 1, (n + perMainAxis - 1) / perMainAxis);
  } else {
    perMainAxis = cellCountY;
    actualY = std::clamp(cellCountY, 1, n);
    actualX = std::clamp(cellCountX, 1, (n + perMainAxis - 1) / perMainAxis);
  }
  const float requiredX = actualX * cellSize.x + (actualX - 1) * spacing.x;
  const float requiredY = actualY * cellSize.y + (actualY - 1) * spacing.y;
  const float startX = StartOffset(0, requiredX), startY = StartOffset(1, requiredY);
  for (int i = 0; i < n; ++i) {
    // With 3 per line along the horizontal axis, child 5 lands in column 2, row 1; starting from a
    // right corner turns column 2 into 3 - 1 - 2 = 0.
    int x = startAxis == Axis::Horizontal ? i % perMainAxis : i / perMainAxis;
    int y = startAxis == Axis::Horizontal ? i / perMainAxis : i % perMainAxis;
    if (cornerX == 1) x = actualX - 1 - x;
    if (cornerY == 1) y = actualY - 1 - y;
    SetChildAlongAxis(*kids[static_cast<size_t>(i)], 0, startX + (cellSize.x + spacing.x) * x, cellSize.x);
    SetChildAlongAxis(*kids[static_cast<size_t>(i)], 1, startY + (cellSize.y + spacing.y) * y, cellSize.y);
  }
}

// Does nothing where neither this object has a controller nor its parent a layout group, as no
// root is found then.
void LayoutElement::SetDirty() {
  if (UiRect* r = rectTransform()) LayoutRebuilder::MarkLayoutForRebuild(*r);
}

void ContentSizeFitter::SetDirty() {
  if (UiRect* r = rectTransform()) LayoutRebuilder::MarkLayoutForRebuild(*r);
}

// Reads the sizes reported on its own object, so they must have been calculated for this axis.
// Unconstrained leaves the rectangle as it is.
void ContentSizeFitter::Fit(int axis) {
  UiRect* r = rectTransform();
  if (!r) return;
  const FitMode mode = axis == 0 ? horizontalFit : verticalFit;
  if (mode == FitMode::Unconstrained) return;
  const float size = mode == FitMode::MinSize ? LayoutUtility::GetMinSize(*r, axis) : LayoutUtility::GetPreferredSize(*r, axis);
  // The cast needs UiRect::Axis to number horizontal 0 and vertical 1.
  r->SetSizeWithCurrentAnchors(static_cast<UiRect::Axis>(axis), size);
}

}  // namespace engine
