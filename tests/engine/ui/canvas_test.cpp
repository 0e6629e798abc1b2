// Canvases: drawing order and depth, nested canvases, what one change rebuilds, canvas groups and rect masks
// in the graphics' own raycast filter, and graphics that go away.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/ui_rect.h"

namespace {

using namespace engine;

// Checks how a canvas collects, orders and rebuilds its graphics, and how masks and groups decide
// whether a graphic takes a raycast. Tree starts an engine, fixes the screen at 1080 x 1920 and
// makes a root canvas; Add then hangs images under it or under one another. Most tests change the
// tree and read the canvas straight away, without stepping the engine, so the lists must be
// brought up to date when they are read. The last test does step it, to see the root canvas fitted
// to the screen.
struct Tree {
  Engine e;
  Canvas* canvas = nullptr;
  Tree() {
    Screen::SetSize(1080, 1920);
    SceneObject* c = SceneObject::Create("Canvas");
    c->AddComponent<UiRect>();
    canvas = c->AddComponent<Canvas>();
  }
  // A null parent means the canvas itself. Positions count from the parent's centre, so the
  // default {0, 0} on the canvas is screen point (540, 960).
  Image* Add(const char* name, Transform* parent, Vector2 pos = {0, 0}, Vector2 size = {100, 100}) {
    SceneObject* o = SceneObject::Create(name);
    auto* r = o->AddComponent<UiRect>();
    r->SetParent(parent ? parent : canvas->transform(), false);
    r->SetSizeDelta(size);
    r->SetAnchoredPosition(pos);
    return o->AddComponent<Image>();
  }
};

std::vector<std::string> Names(const std::vector<Graphic*>& list) {
  std::vector<std::string> out;
  for (Graphic* g : list) out.push_back(g->sceneObject()->name());
  return out;
}

TEST(Canvas, DrawsParentsBeforeChildrenAndSiblingsInOrder) {
  Tree t;
  Image* a = t.Add("a", nullptr);
  Image* a1 = t.Add("a1", a->transform());
  Image* b = t.Add("b", nullptr);
  // Created after b but listed before it: the order follows the hierarchy, not creation. Depth is
  // the index in that list, which puts b at 3.
  t.Add("a2", a->transform());
  EXPECT_EQ(Names(t.canvas->graphics()), (std::vector<std::string>{"a", "a1", "a2", "b"}));
  EXPECT_EQ(a1->depth(), 1);
  EXPECT_EQ(b->depth(), 3);

  b->transform()->SetAsFirstSibling();
  EXPECT_EQ(Names(t.canvas->graphics()), (std::vector<std::string>{"b", "a", "a1", "a2"}));
  // A disabled graphic leaves the list and reports depth -1, while deactivating an object, as
  // below, takes its children's graphics out too.
  a1->SetEnabled(false);
  EXPECT_EQ(a1->depth(), -1);
  EXPECT_EQ(Names(t.canvas->graphics()), (std::vector<std::string>{"b", "a", "a2"}));
  a->sceneObject()->SetActive(false);
  EXPECT_EQ(Names(t.canvas->graphics()), (std::vector<std::string>{"b"}));
}

TEST(Canvas, ANestedCanvasKeepsItsOwnListAndOrder) {
  Tree t;
  t.canvas->sortingOrder = 3;
  Image* panel = t.Add("panel", nullptr);
  Image* inner = t.Add("inner", panel->transform());
  // The canvas sits on the panel's own object, so it claims the panel's image as well as the
  // child's, and the outer list becomes empty.
  auto* nested = panel->sceneObject()->AddComponent<Canvas>();
  EXPECT_EQ(Names(t.canvas->graphics()), (std::vector<std::string>{}));
  EXPECT_EQ(Names(nested->graphics()), (std::vector<std::string>{"panel", "inner"}));
  EXPECT_EQ(inner->canvas(), nested);
  EXPECT_EQ(nested->renderOrder(), 3) << "draws with its parent unless it overrides";
  nested->overrideSorting = true;
  nested->sortingOrder = 9;
  EXPECT_EQ(nested->renderOrder(), 9);
  EXPECT_FALSE(nested->isRootCanvas());
  EXPECT_EQ(nested->rootCanvas(), t.canvas);

  // Destroying the nested canvas hands its graphics back to the outer one.
  Object::DestroyImmediate(nested);
  EXPECT_EQ(inner->canvas(), t.canvas);
  EXPECT_EQ(Names(t.canvas->graphics()), (std::vector<std::string>{"panel", "inner"}));
}

TEST(Canvas, OneChangeRebuildsOneGraphic) {
  Tree t;
  std::vector<Image*> images;
  for (int i = 0; i < 50; ++i) images.push_back(t.Add("i", nullptr, {float(i), 0}));
  // The first layout builds all 50 meshes; the second shows that the queue was emptied, so the
  // later counts hold only the changes made in between.
  t.canvas->UpdateLayout();
  EXPECT_EQ(t.canvas->lastRebuild().graphics, 50);
  t.canvas->UpdateLayout();
  EXPECT_EQ(t.canvas->lastRebuild().graphics, 0) << "nothing changed";

  // Moving an element needs no new geometry (it is local); resizing or recolouring one does.
  images[7]->rectTransform()->SetAnchoredPosition(Vector2{300, 300});
  t.canvas->UpdateLayout();
  EXPECT_EQ(t.canvas->lastRebuild().graphics, 0);
  images[7]->rectTransform()->SetSizeDelta(Vector2{10, 10});
  images[9]->SetColor(Color{1, 0, 0, 1});
  t.canvas->UpdateLayout();
  EXPECT_EQ(t.canvas->lastRebuild().graphics, 2);
  EXPECT_EQ(images[9]->mesh().vertices[0].color, (Color{1, 0, 0, 1}));
  // Vertices are relative to the centred pivot: a 10 x 10 image has its upper right corner at (5,
  // 5), whatever its anchored position.
  EXPECT_EQ(images[7]->mesh().vertices[2].position, (Vector3{5, 5, 0}));
}

TEST(Canvas, RaycastFilterHonoursPaddingMasksAndGroups) {
  Tree t;
  // Centred 200 x 200: screen x 440..640, y 860..1060.
  Image* mask = t.Add("mask", nullptr, {0, 0}, {200, 200});
  mask->sceneObject()->AddComponent<RectMask>();
  // Covers x 240..840 and y 910..1010, so it sticks out of the mask by 200 on either side.
  Image* wide = t.Add("wide", mask->transform(), {0, 0}, {600, 100});
  EXPECT_TRUE(wide->Raycast(Vector2{540, 960}, nullptr));
  EXPECT_FALSE(wide->Raycast(Vector2{700, 960}, nullptr)) << "inside the graphic, outside the mask";
  EXPECT_TRUE(wide->Raycast(Vector2{640, 960}, nullptr)) << "edges belong to the rectangle";

  // Padding takes 250 off the left: the graphic now starts at x 490.
  wide->raycastPadding = Vector4{250, 0, 0, 0};
  EXPECT_FALSE(wide->Raycast(Vector2{480, 960}, nullptr));
  EXPECT_TRUE(wide->Raycast(Vector2{500, 960}, nullptr));
  // The rectangle includes the padding but is not cut by the mask: its right edge stays at 840,
  // not 640.
  EXPECT_EQ(wide->screenRect(), (Rect::MinMaxRect(490, 910, 840, 1010)));
  wide->raycastPadding = Vector4{0, 0, 0, 0};

  auto* group = mask->sceneObject()->AddComponent<CanvasGroup>();
  // The group sits on the mask's object and so governs both that image and the child below it.
  group->blocksRaycasts = false;
  EXPECT_FALSE(wide->Raycast(Vector2{540, 960}, nullptr));
  EXPECT_FALSE(mask->Raycast(Vector2{540, 960}, nullptr));
  // A group below that ignores its parents decides for its subtree.
  auto* own = wide->sceneObject()->AddComponent<CanvasGroup>();
  own->ignoreParentGroups = true;
  EXPECT_TRUE(wide->Raycast(Vector2{540, 960}, nullptr));
  group->SetEnabled(false);
  EXPECT_TRUE(mask->Raycast(Vector2{540, 960}, nullptr)) << "a disabled group counts for nothing";

  // Blocking is restored so that the final miss can come only from raycastTarget. With the inner
  // group no longer ignoring its parents, the outer one forbids interaction for the child too, and
  // the alphas multiply: 0.5 x 0.5 = 0.25.
  group->SetEnabled(true);
  group->blocksRaycasts = true;
  group->interactable = false;
  group->alpha = 0.5f;
  own->alpha = 0.5f;
  own->ignoreParentGroups = false;
  EXPECT_FALSE(CanvasGroup::AllowsInteraction(wide->sceneObject()));
  EXPECT_FLOAT_EQ(wide->inheritedAlpha(), 0.25f);

  wide->raycastTarget = false;
  EXPECT_FALSE(wide->Raycast(Vector2{540, 960}, nullptr));
}

TEST(Canvas, DestroyedGraphicsLeaveTheListBeforeAnyoneReadsIt) {
  Tree t;
  Image* a = t.Add("a", nullptr);
  Image* b = t.Add("b", nullptr);
  EXPECT_EQ(t.canvas->graphics().size(), 2u);
  b->SetColor(Color{0, 1, 0, 1});  // queued for rebuild, then destroyed
  // The layout update below must cope with a rebuild queue that held the destroyed graphic.
  Object::DestroyImmediate(b->sceneObject());
  EXPECT_EQ(Names(t.canvas->graphics()), (std::vector<std::string>{"a"}));
  t.canvas->UpdateLayout();
  // Moving a graphic to another canvas takes it off the first list.
  SceneObject* other = SceneObject::Create("Other");
  other->AddComponent<UiRect>();
  auto* second = other->AddComponent<Canvas>();
  a->transform()->SetParent(other->transform(), false);
  EXPECT_TRUE(t.canvas->graphics().empty());
  EXPECT_EQ(Names(second->graphics()), (std::vector<std::string>{"a"}));
  Object::DestroyImmediate(a->sceneObject());
  EXPECT_TRUE(second->graphics().empty());
  EXPECT_TRUE(t.canvas->graphics().empty());
}

}  // namespace

TEST(Canvas, ARootCanvasMovedFromOutsideIsPutBackOnTheScreen) {
  // 720 x 1280 with a 1080 x 1920 reference: factor 2/3, the canvas's pivot at the screen's centre.
  Tree t;
  // Set after Tree has chosen 1080 x 1920, so that the scaler has a factor other than 1 to apply.
  Screen::SetSize(720, 1280);
  t.canvas->sceneObject()->AddComponent<CanvasScaler>()->referenceResolution = Vector2{1080, 1920};
  Image* button = t.Add("button", nullptr, {0, -600}, {500, 160});
  // Lets the canvas fit itself first; the values written below then overwrite a finished fit, and
  // the second step has to restore it.
  t.e.Step();
  auto* root = static_cast<UiRect*>(t.canvas->transform());
  // What a creator placing the canvas "at the origin, scale one" does after the canvas fitted itself.
  root->SetLocalPosition(Vector3::zero);
  root->SetLocalScale(Vector3::one);
  t.e.Step();
  EXPECT_NEAR(root->position().x, 360, 1e-3);
  EXPECT_NEAR(root->position().y, 640, 1e-3);
  EXPECT_NEAR(root->localScale().x, 2.f / 3.f, 1e-6);
  Vector3 c[4];
  // Corner 0 is the lower left and corner 2 the upper right. Checking the button shows that the
  // restored scale and position reach the children as well as the root.
  static_cast<UiRect*>(button->transform())->GetWorldCorners(c);
  // (540 - 250) x 2/3 = 193.33 .. (540 + 250) x 2/3 = 526.67; (960 - 600 -/+ 80) x 2/3 = 186.67 .. 293.33.
  EXPECT_NEAR(c[0].x, 193.333f, 1e-2);
  EXPECT_NEAR(c[2].x, 526.667f, 1e-2);
  EXPECT_NEAR(c[0].y, 186.667f, 1e-2);
  EXPECT_NEAR(c[2].y, 293.333f, 1e-2);
}
