// The canvas raycaster over a real UI tree: front-most graphic first across sorting orders and depth,
// raycast targets, rect masks and canvas groups; taps on a button through the event system.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "engine/anim/animation.h"
#include "engine/assets/template.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/scene_object.h"
#include "engine/core/screen.h"
#include "engine/core/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/ui_rect.h"
#include "support/touch_input.h"

namespace {

using namespace engine;
using Json = nlohmann::json;

// A 1080 x 1920 screen with a canvas of the same reference size: UI units are pixels.
const char* kScreen = R"({
  "name": "UICanvas", "layer": "UI",
  "transform": {"kind": "UiRect"},
  "components": [{"type": "Engine.UI.Canvas"}, {"type": "Engine.UI.CanvasScaler"}, {"type": "Engine.UI.GraphicRaycaster"}],
  "children": [
    {"name": "Back", "layer": "UI", "transform": {"kind": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
     "components": [{"type": "Engine.UI.Image"}]},
    {"name": "Start", "layer": "UI", "transform": {"kind": "UiRect", "anchoredPosition": [0, -400], "sizeDelta": [400, 160]},
     "components": [{"type": "Engine.UI.Image"}],
     "children": [{"name": "Label", "layer": "UI", "transform": {"kind": "UiRect", "sizeDelta": [300, 80]},
                   "components": [{"type": "Engine.UI.Image", "fields": {"raycastTarget": false}}]}]},
    {"name": "Viewport", "layer": "UI", "transform": {"kind": "UiRect", "anchoredPosition": [-340, 500], "sizeDelta": [200, 200]},
     "components": [{"type": "Engine.UI.RectMask"}],
     "children": [{"name": "Content", "layer": "UI", "transform": {"kind": "UiRect", "sizeDelta": [600, 600]},
                   "components": [{"type": "Engine.UI.Image"}]}]},
    {"name": "Hidden", "layer": "UI", "transform": {"kind": "UiRect", "anchoredPosition": [340, 500], "sizeDelta": [200, 200]},
     "components": [{"type": "Engine.UI.CanvasGroup", "fields": {"blocksRaycasts": false}}],
     "children": [{"name": "Ghost", "layer": "UI", "transform": {"kind": "UiRect", "sizeDelta": [200, 200]},
                   "components": [{"type": "Engine.UI.Image"}]}]}
  ]
})";

// A second canvas for one test. Popup is centred at (740, 560) and covers the rightmost 100 pixels
// of Start, where the two sorting orders decide which is hit.
const char* kPopup = R"({
  "name": "PopupCanvas", "layer": "UI",
  "transform": {"kind": "UiRect"},
  "components": [{"type": "Engine.UI.Canvas", "fields": {"sortingOrder": 10}}, {"type": "Engine.UI.CanvasScaler"},
                 {"type": "Engine.UI.GraphicRaycaster"}],
  "children": [{"name": "Popup", "layer": "UI", "transform": {"kind": "UiRect", "anchoredPosition": [200, -400], "sizeDelta": [200, 200]},
                "components": [{"type": "Engine.UI.Image"}]}]
})";

// Tests can ask for the front-most object at a point with FirstHit, or send a whole tap through
// the input with Tap. The later unnamed namespaces in this file are the same namespace, so their
// tests use this fixture too.
class GraphicRaycasterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Screen::SetSize(1080, 1920);
    // FirstHit uses EventSystem::current() without a null check, so this object must exist before
    // any raycast.
    SceneObject::Create("EventSystem")->AddComponent<EventSystem>();
    std::string error;
    root = Template::Instantiate(Json::parse(kScreen), nullptr, error);
    ASSERT_NE(root, nullptr) << error;
    // The template gives Start only an Image to be hit, so the button that reacts to taps is added
    // here.
    root->transform()->Find("Start")->sceneObject()->AddComponent<Button>();
    engine.Step();
  }
  // Asks the event system directly and runs no frame, so a test sees whether a change is noticed
  // at once. It relies on RaycastAll putting the front-most hit first, and gives an empty name
  // when nothing is hit.
  std::string FirstHit(float x, float y) {
    PointerEventData data(EventSystem::current());
    data.position = Vector2{x, y};
    std::vector<RaycastResult> hits;
    EventSystem::current()->RaycastAll(data, hits);
    return hits.empty() ? "" : hits.front().sceneObject->name();
  }
  void Tap(float x, float y) { hearth::test::TapAt(engine, x, y); }
  Engine engine{EngineOptions{1.0 / 60.0, true}};
  SceneObject* root = nullptr;
};

TEST_F(GraphicRaycasterTest, FrontMostGraphicUnderThePointRespectingFilters) {
  std::string error;
  // Only this test adds the popup; in the others Start is uncovered over its full width.
  ASSERT_NE(Template::Instantiate(Json::parse(kPopup), nullptr, error), nullptr) << error;
  engine.Step();
  // Start spans x 340..740, y 480..640; the popup (order 10) spans x 640..840, y 460..660.
  struct Case {
    float x, y;
    const char* hit;
  } cases[] = {
      {540, 560, "Start"},    // the label inside is no raycast target
      {340, 480, "Start"},    // corners belong to the element
      {339, 480, "Back"},
      {700, 560, "Popup"},    // a later canvas sorted higher wins over depth
      {200, 1460, "Content"}, // inside the mask
      {200, 1600, "Back"},    // inside Content's rect but outside its mask
      {880, 1460, "Back"},    // the canvas group lets rays through
      {1079, 1919, "Back"},
      {-1, 10, ""},           // off screen: nothing
  };
  // The mask case in numbers: Viewport is centred at (200, 1460) and spans y 1360..1560, while
  // Content spans y 1160..1760, so y 1600 is in Content but cut off by the mask. A failed point
  // does not stop the loop, and the message names its position.
  for (auto& c : cases) EXPECT_EQ(FirstHit(c.x, c.y), c.hit) << c.x << "," << c.y;
}

// No frame runs between a change and the raycast after it, so positions, active flags and bounds
// may not be taken from the last frame.
TEST_F(GraphicRaycasterTest, MovedAndDeactivatedElementsAreSeenOnTheNextRaycast) {
  EXPECT_EQ(FirstHit(540, 560), "Start");
  auto* start = static_cast<UiRect*>(root->transform()->Find("Start"));
  start->SetAnchoredPosition(Vector2{0, 0});  // now x 340..740, y 880..1040
  EXPECT_EQ(FirstHit(540, 560), "Back");
  EXPECT_EQ(FirstHit(540, 960), "Start");
  root->transform()->SetLocalPosition(root->transform()->localPosition() + Vector3{100, 0, 0});  // the whole canvas
  // With the canvas moved by 100, Start spans x 440..840. The point 430 was inside it before the
  // move and is now just left of it.
  EXPECT_EQ(FirstHit(430, 960), "Back");
  EXPECT_EQ(FirstHit(640, 960), "Start");
  start->sceneObject()->SetActive(false);
  EXPECT_EQ(FirstHit(640, 960), "Back");
}

// A rectangle that grows about its pivot touches no transform: the raycaster must still see the new size.
TEST_F(GraphicRaycasterTest, ResizedElementIsSeenAtItsNewSize) {
  auto* start = static_cast<UiRect*>(root->transform()->Find("Start"));
  // The point is 60 pixels right of Start's edge at 740. Asking once before the resize makes sure
  // that bounds kept from this first raycast would show up as a failure afterwards.
  EXPECT_EQ(FirstHit(800, 560), "Back");
  start->SetSizeDelta(Vector2{600, 160});  // grows about its centre: now x 240..840
  EXPECT_EQ(FirstHit(800, 560), "Start");
}

// A click needs the press and the release on the same element, and an interactable button. The
// count stays at 1 after the first tap, so each later case must add nothing.
TEST_F(GraphicRaycasterTest, TapsPressTheButtonButNotWhenReleasedElsewhere) {
  auto* button = root->transform()->Find("Start")->sceneObject()->GetComponent<Button>();
  ASSERT_NE(button, nullptr);
  int clicks = 0;
  button->onClick.AddListener([&] { ++clicks; });
  Tap(540, 560);
  EXPECT_EQ(clicks, 1);
  Tap(100, 100);  // the background has no click handler
  EXPECT_EQ(clicks, 1);
  // Tap presses and releases at one point, so this gesture is written out by frame: down on Start,
  // then moved to y 1200, well above its top edge at 640, and released there.
  Input::SetTouches({Touch{0, Vector2{540, 560}, Vector2{0, 0}, TouchPhase::Began}});
  engine.Step();
  Input::SetTouches({Touch{0, Vector2{540, 1200}, Vector2{0, 0}, TouchPhase::Moved}});
  engine.Step();
  Input::SetTouches({Touch{0, Vector2{540, 1200}, Vector2{0, 0}, TouchPhase::Ended}});
  engine.Step();
  EXPECT_EQ(clicks, 1);
  button->SetInteractable(false);
  Tap(540, 560);
  EXPECT_EQ(clicks, 1);
}

}  // namespace

namespace {

TEST_F(GraphicRaycasterTest, AnimationTransitionPlaysTheClipOfThePressedState) {
  SceneObject* start = root->transform()->Find("Start")->sceneObject();
  auto* button = start->GetComponent<Button>();
  // In this mode the button plays a clip on the Animation of its own object, found by the name of
  // the state, here "Pressed".
  button->transition = Selectable::Transition::Animation;
  auto* anim = start->AddComponent<Animation>();
  // Without this the clip could start by itself, and the test would pass even if the press did
  // nothing.
  anim->playAutomatically = false;
  // The scale goes from 1 to 0.9 in 0.1 seconds. ClampForever then holds the last key, so the clip
  // still counts as playing after its end.
  anim->AddClip(AnimationClip::FromJson(Json::parse(
                    R"({"name": "Pressed", "wrapMode": "ClampForever", "curves": [{"property": "localScale.x", "keys": [[0, 1], [0.1, 0.9]]}]})")),
                "Pressed");
  Input::SetTouches({Touch{0, Vector2{540, 560}, Vector2{0, 0}, TouchPhase::Began}});
  engine.Step();
  // Ten frames of 1/60 second are about 0.17 seconds, enough to pass the last key at 0.1. The
  // finger stays down, since a release would take the button out of its pressed state.
  for (int i = 0; i < 10; ++i) {
    Input::SetTouches({Touch{0, Vector2{540, 560}, Vector2{0, 0}, TouchPhase::Stationary}});
    engine.Step();
  }
  EXPECT_TRUE(anim->IsPlaying("Pressed"));
  EXPECT_NEAR(start->transform()->localScale().x, 0.9f, 1e-4);
}

}  // namespace

namespace {

TEST_F(GraphicRaycasterTest, EventTriggerFromATemplateRunsItsCallsOnTheTap) {
  std::string error;
  // The object is made as a child of the canvas, so "../Viewport" and "../Hidden" name its
  // siblings. One trigger gives its event by name and the other by number, and both forms must
  // work. It is centred at (540, 1360).
  SceneObject* close = Template::Instantiate(Json::parse(R"({
    "name": "Close", "transform": {"kind": "UiRect", "anchoredPosition": [0, 400], "sizeDelta": [100, 100]},
    "components": [{"type": "Engine.UI.Image"},
                   {"type": "Engine.UI.EventTrigger", "fields": {"triggers": [
                     {"eventID": "PointerClick", "callback": [{"target": "../Viewport", "member": "active", "argument": false}]},
                     {"eventID": 2, "callback": [{"target": "../Hidden", "member": "active", "argument": false}]}]}}]})"),
                                             root->transform(), error);
  ASSERT_NE(close, nullptr) << error;
  engine.Step();
  SceneObject* viewport = root->transform()->Find("Viewport")->sceneObject();
  SceneObject* hidden = root->transform()->Find("Hidden")->sceneObject();
  Input::SetTouches({Touch{0, Vector2{540, 1360}, Vector2{0, 0}, TouchPhase::Began}});
  engine.Step();
  // The press must run the entry with the number and leave the PointerClick one waiting for the
  // release.
  EXPECT_FALSE(hidden->activeSelf()) << "the down entry ran";
  EXPECT_TRUE(viewport->activeSelf()) << "no click before the release";
  Input::SetTouches({Touch{0, Vector2{540, 1360}, Vector2{0, 0}, TouchPhase::Ended}});
  engine.Step();
  EXPECT_FALSE(viewport->activeSelf());

  // An unknown event name is refused while the template is read, not when a touch comes.
  EXPECT_EQ(Template::Instantiate(Json::parse(R"({"components": [{"type": "Engine.UI.EventTrigger",
      "fields": {"triggers": [{"eventID": "Tap"}]}}]})"), nullptr, error), nullptr);
  // The message gives the index in the list and the field, so a mistake can be found among several
  // triggers.
  EXPECT_NE(error.find("triggers[0].eventID"), std::string::npos) << error;
}

}  // namespace
