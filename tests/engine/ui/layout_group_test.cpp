// Layout groups and fitters against worked numbers: rows, columns and grids with padding, spacing and
// alignment; preferred and flexible sizes; content size fitters around text; rebuilt when children change.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"

namespace {

using namespace engine;

struct Fixture {
  Engine e;
  Canvas* canvas = nullptr;
  UiRect* group = nullptr;
  Fixture(Vector2 size) {
    Screen::SetSize(1080, 1920);
    SceneObject* c = SceneObject::Create("Canvas");
    c->AddComponent<UiRect>();
    canvas = c->AddComponent<Canvas>();
    group = Child(canvas->transform(), "group", size);
    group->SetPivot(Vector2{0, 1});  // local x from 0 to the right, y from 0 down
  }
  UiRect* Child(Transform* parent, const char* name, Vector2 size) {
    SceneObject* o = SceneObject::Create(name);
    auto* r = o->AddComponent<UiRect>();
    r->SetParent(parent, false);
    r->SetSizeDelta(size);
    return r;
  }
  // Child rectangle in the group's space as (xMin, yMin, xMax, yMax).
  Vector4 Box(UiRect* r) {
    Vector3 c[4];
    r->GetWorldCorners(c);
    const Vector3 a = group->InverseTransformPoint(c[0]), b = group->InverseTransformPoint(c[2]);
    return Vector4{a.x, a.y, b.x, b.y};
  }
};

void ExpectBox(Vector4 got, Vector4 want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-3) << what;
  EXPECT_NEAR(got.y, want.y, 1e-3) << what;
  EXPECT_NEAR(got.z, want.z, 1e-3) << what;
  EXPECT_NEAR(got.w, want.w, 1e-3) << what;
}

TEST(LayoutGroup, HorizontalRowWithPaddingSpacingAndFlexibleChildren) {
  Fixture f({500, 100});
  auto* row = f.group->sceneObject()->AddComponent<HorizontalLayoutGroup>();
  row->padding = RectOffset{10, 20, 5, 5};
  row->spacing = 10;
  row->childForceExpandWidth = false;
  UiRect* a = f.Child(f.group, "a", {0, 0});
  UiRect* b = f.Child(f.group, "b", {0, 0});
  auto* ea = a->sceneObject()->AddComponent<LayoutElement>();
  ea->preferredWidthValue = 100;
  auto* eb = b->sceneObject()->AddComponent<LayoutElement>();
  eb->preferredWidthValue = 50;
  eb->flexibleWidthValue = 1;
  f.canvas->UpdateLayout();
  // a: 100 at x 10; b: the rest, 500 - 10 - 20 - 10 - 100 = 360, at x 120. Heights: 100 - 5 - 5.
  ExpectBox(f.Box(a), {10, -95, 110, -5}, "a");
  ExpectBox(f.Box(b), {120, -95, 480, -5}, "b");
  EXPECT_FLOAT_EQ(row->preferredWidth(), 10 + 100 + 10 + 50 + 20);

  // A third child joins: the row is rebuilt on the next pass, and the flexible one gives way.
  UiRect* c = f.Child(f.group, "c", {0, 0});
  c->sceneObject()->AddComponent<LayoutElement>()->preferredWidthValue = 60;
  f.canvas->UpdateLayout();
  ExpectBox(f.Box(b), {120, -95, 410, -5}, "b after c joined");
  ExpectBox(f.Box(c), {420, -95, 480, -5}, "c");
  // Deactivating one hands its space back.
  a->sceneObject()->SetActive(false);
  f.canvas->UpdateLayout();
  ExpectBox(f.Box(b), {10, -95, 410, -5}, "b after a left");
}

TEST(LayoutGroup, VerticalColumnAlignsFixedSizeChildren) {
  Fixture f({300, 400});
  auto* column = f.group->sceneObject()->AddComponent<VerticalLayoutGroup>();
  column->childControlWidth = column->childControlHeight = false;
  column->childForceExpandWidth = column->childForceExpandHeight = false;
  column->spacing = 20;
  column->childAlignment = TextAnchor::MiddleCenter;
  UiRect* a = f.Child(f.group, "a", {100, 50});
  UiRect* b = f.Child(f.group, "b", {200, 80});
  f.canvas->UpdateLayout();
  // 50 + 20 + 80 = 150 centred in 400: from 125 down to 275; widths centred in 300.
  ExpectBox(f.Box(a), {100, -175, 200, -125}, "a");
  ExpectBox(f.Box(b), {50, -275, 250, -195}, "b");
}

TEST(LayoutGroup, GridFillsRowsFromTheStartCorner) {
  Fixture f({330, 400});
  auto* grid = f.group->sceneObject()->AddComponent<GridLayoutGroup>();
  grid->cellSize = Vector2{100, 50};
  grid->spacing = Vector2{10, 5};
  grid->padding = RectOffset{5, 5, 10, 0};
  std::vector<UiRect*> cells;
  for (int i = 0; i < 5; ++i) cells.push_back(f.Child(f.group, "cell", {1, 1}));
  f.canvas->UpdateLayout();
  // (330 - 10 + 10) / 110 = 3 columns; rows of 3 then 2, from the top-left.
  ExpectBox(f.Box(cells[0]), {5, -60, 105, -10}, "cell 0");
  ExpectBox(f.Box(cells[2]), {225, -60, 325, -10}, "cell 2");
  ExpectBox(f.Box(cells[3]), {5, -115, 105, -65}, "cell 3");
  EXPECT_FLOAT_EQ(grid->preferredHeight(), 10 + 50 + 5 + 50);

  grid->startCorner = GridLayoutGroup::Corner::UpperRight;
  grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
  grid->constraintCount = 2;
  grid->SetDirty();
  f.canvas->UpdateLayout();
  // Two columns of 100 + 10 + 100 = 210, starting at the left padding (upper alignment), mirrored.
  ExpectBox(f.Box(cells[0]), {115, -60, 215, -10}, "cell 0 from the right");
  ExpectBox(f.Box(cells[1]), {5, -60, 105, -10}, "cell 1");
  ExpectBox(f.Box(cells[4]), {115, -170, 215, -120}, "cell 4");
}

TEST(LayoutGroup, AContentSizeFitterWrapsItsText) {
  Fixture f({200, 10});
  auto* text = f.group->sceneObject()->AddComponent<Text>();
  text->SetFontSize(20);
  auto* fitter = f.group->sceneObject()->AddComponent<ContentSizeFitter>();
  fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  fitter->SetDirty();
  text->SetText("一二三四五六七八九十一二三四五");  // 15 ideographs, 10 per 200-wide line
  f.canvas->UpdateLayout();
  const FontFace* face = text->face();
  ASSERT_NE(face, nullptr);
  const float line = 20.f * face->lineHeight() / face->unitsPerEm();
  EXPECT_NEAR(f.group->rect().height, 2 * line, 1e-3);
  text->SetText("一");
  f.canvas->UpdateLayout();
  EXPECT_NEAR(f.group->rect().height, line, 1e-3);
  // Fitting the width too: the text's preferred width.
  fitter->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
  fitter->SetDirty();
  f.canvas->UpdateLayout();
  EXPECT_NEAR(f.group->rect().width, 20, 1e-3);
}

}  // namespace
