// UI rectangles and canvases checked against worked numbers: anchors, pivots, offsets, the scaler and the
// safe area; and that layout is redone only where something changed.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_rect.h"

namespace {

using namespace engine;

struct ScreenGuard {
  ScreenGuard(int w, int h) { Screen::SetSize(w, h); }
  ~ScreenGuard() {
    Screen::SetSize(1080, 1920);
    Screen::ClearSafeArea();
  }
};

UiRect* MakeCanvas(float match = 0) {
  SceneObject* o = SceneObject::Create("Canvas");
  auto* r = o->AddComponent<UiRect>();
  o->AddComponent<Canvas>();
  auto* scaler = o->AddComponent<CanvasScaler>();
  scaler->referenceResolution = Vector2{1080, 1920};
  scaler->matchWidthOrHeight = match;
  o->GetComponent<Canvas>()->UpdateLayout();
  return r;
}

UiRect* MakeChild(Transform* parent, const char* name) {
  SceneObject* o = SceneObject::Create(name);
  auto* r = o->AddComponent<UiRect>();
  r->SetParent(parent, false);
  return r;
}

void ExpectCorners(const UiRect& r, Vector2 bl, Vector2 tr, const char* what) {
  Vector3 c[4];
  r.GetWorldCorners(c);
  EXPECT_NEAR(c[0].x, bl.x, 1e-3) << what;
  EXPECT_NEAR(c[0].y, bl.y, 1e-3) << what;
  EXPECT_NEAR(c[2].x, tr.x, 1e-3) << what;
  EXPECT_NEAR(c[2].y, tr.y, 1e-3) << what;
  // The other two corners follow from these on an unrotated rectangle.
  EXPECT_NEAR(c[1].x, bl.x, 1e-3) << what;
  EXPECT_NEAR(c[1].y, tr.y, 1e-3) << what;
  EXPECT_NEAR(c[3].x, tr.x, 1e-3) << what;
  EXPECT_NEAR(c[3].y, bl.y, 1e-3) << what;
}

TEST(UiRect, AnchorsPivotsAndPositionsGiveTheWorkedRectangles) {
  Engine e;
  ScreenGuard screen(1080, 1920);
  UiRect* canvas = MakeCanvas();
  struct Case {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
    Rect local;          // rect(): origin at the pivot
    Vector2 bl, tr;      // world corners = screen pixels
  };
  const Case cases[] = {
      // Centred 200 x 100, moved by (10, 20) from the screen centre (540, 960).
      {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {10, 20}, {-100, -50, 200, 100}, {450, 930}, {650, 1030}},
      // Stretched with 20 px left and right, 30 px top and bottom; pivot top-left, so the anchored position
      // (20, -30) is the top-left corner's inset.
      {"stretched", {0, 0}, {1, 1}, {0, 1}, {-40, -60}, {20, -30}, {0, -1860, 1040, 1860}, {20, 30}, {1060, 1890}},
      // Top-right corner, pivot at the corner, inset 16 x 24.
      {"top right", {1, 1}, {1, 1}, {1, 1}, {300, 120}, {-16, -24}, {-300, -120, 300, 120}, {764, 1776}, {1064, 1896}},
      // A bottom bar: full width, 150 high, pivot bottom-centre, lifted 40.
      {"bottom bar", {0, 0}, {1, 0}, {0.5f, 0}, {0, 150}, {0, 40}, {-540, 0, 1080, 150}, {0, 40}, {1080, 190}},
  };
  for (const Case& c : cases) {
    UiRect* r = MakeChild(canvas, c.name);
    r->SetAnchorMin(c.anchorMin);
    r->SetAnchorMax(c.anchorMax);
    r->SetPivot(c.pivot);
    r->SetSizeDelta(c.sizeDelta);
    r->SetAnchoredPosition(c.anchoredPosition);
    EXPECT_EQ(r->rect(), c.local) << c.name;
    ExpectCorners(*r, c.bl, c.tr, c.name);
  }
}

TEST(UiRect, OffsetsAndParentEdgesMoveTheRightEdges) {
  Engine e;
  ScreenGuard screen(1080, 1920);
  UiRect* canvas = MakeCanvas();
  UiRect* r = MakeChild(canvas, "panel");
  r->SetAnchorMin(Vector2{0, 0});
  r->SetAnchorMax(Vector2{1, 1});
  r->SetPivot(Vector2{0.5f, 0.5f});
  // Insets: left 100, bottom 200, right 50, top 300.
  r->SetOffsetMin(Vector2{100, 200});
  r->SetOffsetMax(Vector2{-50, -300});
  EXPECT_EQ(r->sizeDelta(), (Vector2{-150, -500}));
  EXPECT_EQ(r->anchoredPosition(), (Vector2{25, -50}));
  ExpectCorners(*r, {100, 200}, {1030, 1620}, "offsets");
  EXPECT_EQ(r->offsetMin(), (Vector2{100, 200}));
  EXPECT_EQ(r->offsetMax(), (Vector2{-50, -300}));

  UiRect* tab = MakeChild(canvas, "tab");
  tab->SetPivot(Vector2{0.5f, 0.5f});
  tab->SetInsetAndSizeFromParentEdge(UiRect::Edge::Right, 10, 200);
  tab->SetInsetAndSizeFromParentEdge(UiRect::Edge::Top, 40, 80);
  ExpectCorners(*tab, {870, 1800}, {1070, 1880}, "right and top edges");

  tab->SetSizeWithCurrentAnchors(UiRect::Axis::Horizontal, 300);
  EXPECT_FLOAT_EQ(tab->rect().width, 300);
}

TEST(UiRect, TheScalerMapsTheReferenceResolutionOntoTheScreen) {
  Engine e;
  struct Case {
    int w, h;
    float match;
    CanvasScaler::MatchMode mode;
    float factor;
    Vector2 canvasSize;
  };
  const Case cases[] = {
      {720, 1280, 0, CanvasScaler::MatchMode::MatchWidthOrHeight, 720.f / 1080, {1080, 1920}},
      {1080, 2400, 0, CanvasScaler::MatchMode::MatchWidthOrHeight, 1, {1080, 2400}},
      {1080, 2400, 1, CanvasScaler::MatchMode::MatchWidthOrHeight, 1.25f, {864, 1920}},
      // Half way in log space: sqrt(1 * 1.25).
      {1080, 2400, 0.5f, CanvasScaler::MatchMode::MatchWidthOrHeight, 1.118034f, {965.981f, 2146.625f}},
      {1080, 2400, 0, CanvasScaler::MatchMode::Expand, 1, {1080, 2400}},
      {1080, 2400, 0, CanvasScaler::MatchMode::Shrink, 1.25f, {864, 1920}},
  };
  for (const Case& c : cases) {
    ScreenGuard screen(c.w, c.h);
    UiRect* canvas = MakeCanvas(c.match);
    auto* scaler = canvas->sceneObject()->GetComponent<CanvasScaler>();
    scaler->screenMatchMode = c.mode;
    auto* cv = canvas->sceneObject()->GetComponent<Canvas>();
    cv->UpdateLayout();
    EXPECT_NEAR(cv->scaleFactor(), c.factor, 1e-4) << c.w << "x" << c.h << " match " << c.match;
    EXPECT_NEAR(canvas->rect().width, c.canvasSize.x, 1e-2) << c.w << "x" << c.h;
    EXPECT_NEAR(canvas->rect().height, c.canvasSize.y, 1e-2) << c.w << "x" << c.h;
    // The canvas covers the screen exactly, whatever the factor.
    ExpectCorners(*canvas, {0, 0}, {static_cast<float>(c.w), static_cast<float>(c.h)}, "canvas");
    // A 300 x 120 box in the top-right corner, inset 16 x 24 units: scaled in screen pixels.
    UiRect* box = MakeChild(canvas, "box");
    box->SetAnchorMin(Vector2{1, 1});
    box->SetAnchorMax(Vector2{1, 1});
    box->SetPivot(Vector2{1, 1});
    box->SetSizeDelta(Vector2{300, 120});
    box->SetAnchoredPosition(Vector2{-16, -24});
    const float s = c.factor;
    ExpectCorners(*box, {c.w - (16 + 300) * s, c.h - (24 + 120) * s}, {c.w - 16 * s, c.h - 24 * s}, "box");
    Object::DestroyImmediate(canvas->sceneObject());
  }
}

TEST(UiRect, ASafeAreaPanelFollowsTheScreenAndTheCanvasRefitsWhenTheScreenChanges) {
  Engine e;
  ScreenGuard screen(1080, 2400);
  Screen::SetSafeArea(Rect{0, 80, 1080, 2240});
  UiRect* canvas = MakeCanvas(0);
  // The safe area as anchors: fractions of the screen.
  UiRect* safe = MakeChild(canvas, "SafeArea");
  const Rect a = Screen::safeArea();
  safe->SetAnchorMin(Vector2{a.x / 1080, a.y / 2400});
  safe->SetAnchorMax(Vector2{a.xMax() / 1080, a.yMax() / 2400});
  safe->SetSizeDelta(Vector2{0, 0});
  safe->SetAnchoredPosition(Vector2{0, 0});
  ExpectCorners(*safe, {0, 80}, {1080, 2320}, "safe area");
  UiRect* header = MakeChild(safe, "Header");
  header->SetAnchorMin(Vector2{0, 1});
  header->SetAnchorMax(Vector2{1, 1});
  header->SetPivot(Vector2{0.5f, 1});
  header->SetSizeDelta(Vector2{0, 200});
  header->SetAnchoredPosition(Vector2{0, 0});
  ExpectCorners(*header, {0, 2120}, {1080, 2320}, "header under the notch");

  // Landscape: the canvas refits on its next pass (matching width: factor 2400 / 1080, so 1080 x 486 units);
  // the panel keeps its anchors, which now cut at 36 and 1044 pixels.
  Screen::SetSize(2400, 1080);
  canvas->sceneObject()->GetComponent<Canvas>()->UpdateLayout();
  EXPECT_NEAR(canvas->rect().width, 1080, 1e-3);
  EXPECT_NEAR(canvas->rect().height, 486, 1e-3);
  ExpectCorners(*safe, {0, 36}, {2400, 1044}, "old anchors on the new screen");
}

TEST(UiRect, LayoutIsRedoneOnlyWhereSomethingChanged) {
  Engine e;
  ScreenGuard screen(1080, 1920);
  UiRect* canvas = MakeCanvas();
  UiRect* panel = MakeChild(canvas, "panel");
  panel->SetSizeDelta(Vector2{400, 400});
  UiRect* child = MakeChild(panel, "child");
  child->SetAnchorMin(Vector2{0, 0});
  child->SetAnchorMax(Vector2{1, 1});
  child->SetSizeDelta(Vector2{-20, -20});
  UiRect* grandchild = MakeChild(child, "grandchild");
  const long long childBefore = child->layoutCount(), grandBefore = grandchild->layoutCount();

  // Moving the panel moves the children's world corners without laying them out again.
  panel->SetAnchoredPosition(Vector2{100, 0});
  EXPECT_EQ(child->layoutCount(), childBefore);
  EXPECT_EQ(grandchild->layoutCount(), grandBefore);
  ExpectCorners(*child, {540 + 100 - 190, 960 - 190}, {540 + 100 + 190, 960 + 190}, "moved with the panel");

  // Resizing it lays out the stretched child, and the grandchild under it, once each.
  panel->SetSizeDelta(Vector2{600, 400});
  EXPECT_EQ(child->layoutCount(), childBefore + 1);
  EXPECT_EQ(grandchild->layoutCount(), grandBefore + 1);
  EXPECT_FLOAT_EQ(child->rect().width, 580);

  // Setting the same value again changes nothing.
  panel->SetSizeDelta(Vector2{600, 400});
  EXPECT_EQ(child->layoutCount(), childBefore + 1);

  // The local position is the truth: moving the transform moves the anchored position, and a later parent
  // resize keeps that anchored position.
  Vector3 p = grandchild->localPosition();
  p.x += 30;
  grandchild->SetLocalPosition(p);
  EXPECT_FLOAT_EQ(grandchild->anchoredPosition().x, 30);
  panel->SetSizeDelta(Vector2{800, 400});
  EXPECT_FLOAT_EQ(grandchild->anchoredPosition().x, 30);
}

TEST(UiRect, ReparentingLaysOutAgainstTheNewParent) {
  Engine e;
  ScreenGuard screen(1080, 1920);
  UiRect* canvas = MakeCanvas();
  UiRect* a = MakeChild(canvas, "a");
  a->SetSizeDelta(Vector2{200, 200});
  UiRect* b = MakeChild(canvas, "b");
  b->SetSizeDelta(Vector2{600, 100});
  UiRect* fill = MakeChild(a, "fill");
  fill->SetAnchorMin(Vector2{0, 0});
  fill->SetAnchorMax(Vector2{1, 1});
  fill->SetSizeDelta(Vector2{0, 0});
  EXPECT_FLOAT_EQ(fill->rect().width, 200);
  fill->SetParent(b, false);
  EXPECT_FLOAT_EQ(fill->rect().width, 600);
  EXPECT_FLOAT_EQ(fill->rect().height, 100);
  EXPECT_EQ(fill->canvas(), canvas->sceneObject()->GetComponent<Canvas>());
}

}  // namespace
