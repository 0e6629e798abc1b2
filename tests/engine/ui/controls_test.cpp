// The controls as a player meets them: a screen built from a template, touches injected over frames, the
// event system and the canvas raycaster delivering them to buttons, toggles, sliders, scroll views, input
// fields and dropdowns; listeners written in the template; bad templates and listeners.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/assets/template.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/scene_object.h"
#include "engine/core/screen.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_rect.h"
#include "support/log_capture.h"
#include "support/touch_input.h"

namespace {

using namespace engine;
using Json = nlohmann::json;

// 1080 x 1920 units on a 1080 x 1920 screen: positions below are screen pixels, centre (540, 960).
const char* kScreen = R"({
  "name": "UICanvas", "layer": "UI", "transform": {"kind": "UiRect"},
  "components": [{"type": "Engine.UI.Canvas"}, {"type": "Engine.UI.CanvasScaler"}, {"type": "Engine.UI.GraphicRaycaster"}],
  "children": [
    {"name": "Panel", "transform": {"kind": "UiRect", "anchoredPosition": [0, 700], "sizeDelta": [300, 100]},
     "components": [{"type": "Image"}]},
    {"name": "Close", "transform": {"kind": "UiRect", "anchoredPosition": [0, 500], "sizeDelta": [200, 100]},
     "components": [{"type": "Image"},
                    {"type": "Button", "fields": {
                       "colors": {"pressedColor": [0.5, 0.5, 0.5, 1], "fadeDuration": 0},
                       "onClick": [{"target": "../Panel", "member": "SetActive", "argument": false},
                                   {"target": "../Volume", "component": "Slider", "member": "value", "argument": 0.25}]}}]},
    {"name": "Volume", "transform": {"kind": "UiRect", "anchoredPosition": [0, 300], "sizeDelta": [400, 40]},
     "components": [{"type": "Image"}, {"type": "Slider", "fields": {"fillRectPath": "Fill Area/Fill", "handleRectPath": "Handle Area/Handle",
                                                   "minValue": 0, "maxValue": 10}}],
     "children": [
       {"name": "Fill Area", "transform": {"kind": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        "children": [{"name": "Fill", "transform": {"kind": "UiRect", "sizeDelta": [0, 0]}, "components": [{"type": "Image"}]}]},
       {"name": "Handle Area", "transform": {"kind": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        "children": [{"name": "Handle", "transform": {"kind": "UiRect", "sizeDelta": [40, 0]}, "components": [{"type": "Image"}]}]}]},
    {"name": "Options", "transform": {"kind": "UiRect", "anchoredPosition": [0, 100], "sizeDelta": [400, 100]},
     "components": [{"type": "ToggleGroup"}],
     "children": [
       {"name": "A", "transform": {"kind": "UiRect", "anchoredPosition": [-100, 0], "sizeDelta": [100, 100]},
        "components": [{"type": "Image"}, {"type": "Toggle", "fields": {"isOn": true, "groupPath": ".."}}]},
       {"name": "B", "transform": {"kind": "UiRect", "anchoredPosition": [100, 0], "sizeDelta": [100, 100]},
        "components": [{"type": "Image"}, {"type": "Toggle", "fields": {"isOn": false, "groupPath": ".."}}]}]},
    {"name": "List", "transform": {"kind": "UiRect", "anchoredPosition": [0, -300], "sizeDelta": [400, 300]},
     "components": [{"type": "Image"}, {"type": "RectMask"},
                    {"type": "ScrollRect", "fields": {"contentPath": "Content", "horizontal": false, "inertia": false,
                                                      "movementType": 2}}],
     "children": [{"name": "Content", "transform": {"kind": "UiRect", "anchorMin": [0, 1], "anchorMax": [1, 1],
                                                     "pivot": [0.5, 1], "sizeDelta": [0, 900]}}]},
    {"name": "Name", "transform": {"kind": "UiRect", "anchoredPosition": [0, -600], "sizeDelta": [400, 80]},
     "components": [{"type": "Image"}, {"type": "InputField", "fields": {"textComponentPath": "Label", "characterLimit": 5,
                                                                          "contentType": 2}}],
     "children": [{"name": "Label", "transform": {"kind": "UiRect", "sizeDelta": [400, 80]},
                   "components": [{"type": "Text", "fields": {"raycastTarget": false}}]}]},
    {"name": "Lang", "transform": {"kind": "UiRect", "anchoredPosition": [0, -800], "sizeDelta": [400, 80]},
     "components": [{"type": "Image"}, {"type": "Dropdown", "fields": {"captionTextPath": "Caption",
                                                                       "options": ["中文", "English", {"text": "日本語"}]}}],
     "children": [
       {"name": "Caption", "transform": {"kind": "UiRect", "sizeDelta": [400, 80]}, "components": [{"type": "Text", "fields": {"raycastTarget": false}}]},
       {"name": "Template", "transform": {"kind": "UiRect", "anchoredPosition": [0, 200], "sizeDelta": [400, 300]},
        "components": [{"type": "Image"}],
        "children": [{"name": "Item", "transform": {"kind": "UiRect", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
                                                     "sizeDelta": [0, 80]},
                      "components": [{"type": "Image"}, {"type": "Toggle"}],
                      "children": [{"name": "Item Label", "transform": {"kind": "UiRect"},
                                    "components": [{"type": "Text", "fields": {"raycastTarget": false}}]}]}]}]}
  ]
})";

// Gives a test a live engine, an event system and the template's screen, built anew since
// googletest makes a fresh fixture object for each test. The centre is (540, 960), so an element's
// anchoredPosition added to it gives the point to touch: Close at (0, 500) is tapped at (540,
// 1460).
class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The screen size has to match the 1080 x 1920 canvas. With another size the units would no
    // longer be pixels, and the touch positions written in the tests would miss their controls.
    Screen::SetSize(1080, 1920);
    // The template has the canvas and its raycaster but no event system, so without this object
    // touches would reach no control.
    SceneObject::Create("EventSystem")->AddComponent<EventSystem>();
    std::string error;
    root = Template::Instantiate(Json::parse(kScreen), nullptr, error);
    // A fatal failure in SetUp makes googletest skip the test body, so the tests can use root
    // without a null check. The message prints what the template loader put in error.
    ASSERT_NE(root, nullptr) << error;
    engine.Step();
  }
  // The path starts below root, so "Volume" is a child of the canvas and "UICanvas" itself is not
  // part of it. An unknown path gives null, which is why tests assert on a control before they use
  // it.
  template <typename T>
  T* Get(const char* path) {
    Transform* t = root->transform()->Find(path);
    return t ? t->sceneObject()->GetComponent<T>() : nullptr;
  }
  // Tests read the results straight after this call, with no Step of their own. Inside the
  // fixture's tests this name hides the engine's Touch type.
  void Touch(float x, float y, TouchPhase phase) { hearth::test::TouchFrame(engine, x, y, phase); }
  void Tap(float x, float y) { hearth::test::TapAt(engine, x, y); }
  // As a member it is constructed before SetUp runs, so it already exists when the event system
  // and the screen are created, and it outlives the test body.
  Engine engine{EngineOptions{1.0 / 60.0, true}};
  SceneObject* root = nullptr;
};

// Close has three click listeners here: two from the template, which change Panel and Volume, and
// this test's counter. The template's target paths start at the button, so "../Panel" is its
// sibling.
TEST_F(ControlsTest, ATapRunsTheButtonsTemplateListenersAndItsOwn) {
  auto* button = Get<Button>("Close");
  ASSERT_NE(button, nullptr);
  int clicks = 0;
  button->onClick.AddListener([&] { ++clicks; });
  Touch(540, 1460, TouchPhase::Began);
  EXPECT_EQ(button->currentState(), Selectable::State::Pressed);
  // The tint can be checked in the frame of the press because the template sets fadeDuration to 0.
  // With a fade the colour could still be between normal and pressed.
  EXPECT_EQ(Get<Image>("Close")->tint(), (Color{0.5f, 0.5f, 0.5f, 1})) << "the pressed colour from the template";
  Touch(540, 1460, TouchPhase::Ended);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(root->transform()->Find("Panel")->sceneObject()->activeSelf());
  // The listener's argument is a plain value, not a share of the range: 0.25 on a slider of 0..10
  // stays 0.25 and does not become 2.5.
  EXPECT_FLOAT_EQ(Get<Slider>("Volume")->value(), 0.25f);
  // Not interactable: the tap does nothing and the button shows its disabled colour.
  button->SetInteractable(false);
  Tap(540, 1460);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(button->currentState(), Selectable::State::Disabled);
}

// A starts on and B off, and both find their group through the path "..", the Options object that
// is their parent.
TEST_F(ControlsTest, TogglesInAGroupTurnEachOtherOff) {
  auto* a = Get<Toggle>("Options/A");
  auto* b = Get<Toggle>("Options/B");
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->group(), Get<ToggleGroup>("Options"));
  ASSERT_EQ(b->group(), Get<ToggleGroup>("Options"));
  // The listener is added after the screen is built, so the list holds only what the taps below
  // cause.
  std::vector<bool> bChanges;
  b->onValueChanged.AddListener([&](bool on) { bChanges.push_back(on); });
  // Options is centred at (540, 1060) and B lies 100 to its right, hence x 640.
  Tap(640, 1060);  // B
  EXPECT_TRUE(b->isOn());
  EXPECT_FALSE(a->isOn());
  EXPECT_EQ(bChanges, (std::vector<bool>{true}));
  Tap(640, 1060);  // B again: the group does not allow all off
  EXPECT_TRUE(b->isOn());
  Get<ToggleGroup>("Options")->allowSwitchOff = true;
  Tap(640, 1060);
  EXPECT_FALSE(b->isOn());
  // Three taps give two entries: the second one, which the group refused, must not notify, as B's
  // state did not change.
  EXPECT_EQ(bChanges, (std::vector<bool>{true, false}));
}

TEST_F(ControlsTest, PressingAndDraggingTheSliderSetsItsValueAndVisuals) {
  auto* slider = Get<Slider>("Volume");
  ASSERT_NE(slider, nullptr);
  std::vector<float> values;
  slider->onValueChanged.AddListener([&](float v) { values.push_back(v); });
  // The slider spans x 340..740 at y 1260; pressing at x 440 is a quarter: 2.5 of 0..10.
  Touch(440, 1260, TouchPhase::Began);
  // The press alone sets the value, before any drag: (440 - 340) / 400 is 0.25, and 0.25 of 0..10
  // is 2.5.
  EXPECT_FLOAT_EQ(slider->value(), 2.5f);
  // The static casts are unchecked. They hold because the template gives both Fill and Handle a
  // transform of kind UiRect; with another kind, using the result would be undefined behaviour.
  auto* fill = static_cast<UiRect*>(root->transform()->Find("Volume/Fill Area/Fill"));
  auto* handle = static_cast<UiRect*>(root->transform()->Find("Volume/Handle Area/Handle"));
  // The slider shows its value through anchors. Fill's right anchor and the handle's left one both
  // sit at the normalized value 0.25, not at the value 2.5. Both parent areas stretch over the
  // whole slider, so that anchor is at 340 + 0.25 * 400 = 440.
  EXPECT_FLOAT_EQ(fill->anchorMax().x, 0.25f);
  EXPECT_FLOAT_EQ(handle->anchorMin().x, 0.25f);
  Vector3 c[4];
  handle->GetWorldCorners(c);
  // Corners 0 and 2 are diagonal to each other, so their mean is the centre of the 40-wide handle
  // whatever its width.
  EXPECT_NEAR((c[0].x + c[2].x) / 2, 440, 1e-3) << "the handle sits under the finger";
  Touch(640, 1270, TouchPhase::Moved);
  Touch(640, 1270, TouchPhase::Moved);
  // Only x counts: (640 - 340) / 400 is 0.75, so 7.5, although the finger also went up 10 pixels.
  // The repeated frame checks that a finger at rest leaves the value there.
  EXPECT_FLOAT_EQ(slider->value(), 7.5f);
  // This x is beyond both the slider and the 1080-pixel screen. The drag must stay with the slider
  // that was pressed, or the value would stop at 7.5. Unclamped, the share would be 1660 / 400 =
  // 4.15.
  Touch(2000, 1270, TouchPhase::Moved);
  EXPECT_FLOAT_EQ(slider->value(), 10) << "clamped at the end";
  Touch(2000, 1270, TouchPhase::Ended);
  ASSERT_FALSE(values.empty());
  // Only the last notification is compared, which leaves open how many the drag sends on its way.
  EXPECT_FLOAT_EQ(values.back(), 10);
  slider->SetWholeNumbers(true);
  // Whole numbers round a value set from code as well, not just a dragged one: 3.4 becomes 3.
  slider->SetValue(3.4f);
  EXPECT_FLOAT_EQ(slider->value(), 3);
}

// Content is 900 high in a viewport of 300, so it can travel 600. It hangs from the top edge, so
// anchoredPosition.y runs from 0 at the top to 600 at the bottom, while the normalized position
// runs from 1 down to 0. Inertia is off in the template, so the content does not glide on after a
// release and the distances are exact.
TEST_F(ControlsTest, DraggingTheScrollViewMovesItsContentWithinBounds) {
  auto* scroll = Get<ScrollRect>("List");
  ASSERT_NE(scroll, nullptr);
  auto* content = scroll->content();
  ASSERT_NE(content, nullptr);
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1, 1e-4) << "starts at the top";
  // The viewport spans y 510..810; drag up by 200 across a few frames.
  Touch(540, 600, TouchPhase::Began);
  Touch(540, 650, TouchPhase::Moved);
  Touch(540, 750, TouchPhase::Moved);
  Touch(540, 800, TouchPhase::Moved);
  Touch(540, 800, TouchPhase::Ended);
  EXPECT_TRUE(content->anchoredPosition().y > 0);
  const float moved = content->anchoredPosition().y;
  // The drag begins on the first move (past the 10-pixel threshold, at y 650): the content follows the
  // finger from there, without a jump.
  EXPECT_NEAR(moved, 800 - 650, 1e-3);
  // With 150 moved out of 600, this is 1 - 0.25 = 0.75.
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1 - moved / 600, 1e-3);
  // Clamped: dragging far past the end stops at the bottom of the content.
  Touch(540, 520, TouchPhase::Began);
  // The moves go from 540 to 1740 in steps of 100. The finger leaves the viewport above y 810, and
  // the drag has to go on from there to reach the end of the content.
  for (float y = 540; y <= 1800; y += 100) Touch(540, y, TouchPhase::Moved);
  Touch(540, 1800, TouchPhase::Ended);
  EXPECT_NEAR(content->anchoredPosition().y, 600, 1e-3);
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0, 1e-4);
  scroll->SetVerticalNormalizedPosition(0.5f);
  // Half of the 600 travel; setting the position from code moves the content at once, with no
  // frame in between.
  EXPECT_NEAR(content->anchoredPosition().y, 300, 1e-3);
}

// Name is centred at (540, 360). Typed, appended and set text all have to pass the same filter:
// digits, a leading minus and at most five characters.
TEST_F(ControlsTest, InputFieldTakesTypedTextThatPassesItsContentType) {
  auto* field = Get<InputField>("Name");
  ASSERT_NE(field, nullptr);
  std::vector<std::string> ends;
  field->onEndEdit.AddListener([&](std::string s) { ends.push_back(s); });
  Tap(540, 360);
  ASSERT_TRUE(field->isFocused());
  // Each key is down for one frame and up for the next, so it counts as one press. A key left down
  // would still be held while the next one is typed.
  for (const char* key : {"1", "a", "2"}) {
    Input::SetKey(key, true);
    engine.Step();
    Input::SetKey(key, false);
    engine.Step();
  }
  EXPECT_EQ(field->text(), "12") << "letters do not pass an integer field";
  // From "12" the minus is dropped because it is not first, then 3, 4 and 5 fill the limit of five
  // and 6789 is lost.
  field->AppendText("-3456789");
  EXPECT_EQ(field->text(), "12345") << "a minus only first, and five characters at most";
  EXPECT_EQ(Get<Text>("Name/Label")->text(), "12345");
  Input::SetKey("backspace", true);
  engine.Step();
  Input::SetKey("backspace", false);
  // Backspace goes up and return goes down in the same frame. By then the earlier frame has
  // already cut "12345" to "1234", which is the text that return submits.
  Input::SetKey("return", true);
  engine.Step();
  Input::SetKey("return", false);
  engine.Step();
  EXPECT_FALSE(field->isFocused());
  // One entry in all: typing, appending and deleting must not end the edit, only return does here.
  EXPECT_EQ(ends, (std::vector<std::string>{"1234"}));
  field->SetText("abc9");
  EXPECT_EQ(field->text(), "9");
}

// Lang is centred at (540, 160). Its options mix plain strings with an object that has a text
// field, and both forms must count as options.
TEST_F(ControlsTest, DropdownOpensAListAndAChoiceSetsTheValue) {
  auto* dropdown = Get<Dropdown>("Lang");
  ASSERT_NE(dropdown, nullptr);
  EXPECT_EQ(Get<Text>("Lang/Caption")->text(), "中文");
  EXPECT_FALSE(root->transform()->Find("Lang/Template")->sceneObject()->activeSelf());
  // No option has index -1, so it tells "not called" apart from a choice of the first option,
  // index 0.
  int changed = -1;
  dropdown->onValueChanged.AddListener([&](int v) { changed = v; });
  Tap(540, 160);
  ASSERT_TRUE(dropdown->IsExpanded());
  // These objects belong to the open list, so they are used only before the tap that closes it.
  auto items = dropdown->items();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[1]->GetComponentInChildren<Text>()->text(), "English");
  // The item of the current value, index 0, is the one shown as ticked.
  EXPECT_TRUE(items[0]->GetComponent<Toggle>()->isOn());
  // The list copies the template above the dropdown: items 80 high from its top at y 160 + 200 + 150.
  Tap(540, 510 - 80 - 40);
  // The tap was at y 390. The first item covers 430..510 and the second 350..430, so it hit the
  // middle of the second one, index 1.
  EXPECT_EQ(changed, 1);
  EXPECT_FALSE(dropdown->IsExpanded());
  EXPECT_EQ(Get<Text>("Lang/Caption")->text(), "English");
  // A tap outside the open list closes it without a change.
  Tap(540, 160);
  ASSERT_TRUE(dropdown->IsExpanded());
  // Reset from 1, so that a notification sent while closing would show up below.
  changed = -1;
  // The dropdown and its list both span x 340..740, so x 100 is outside them.
  Tap(100, 100);
  EXPECT_FALSE(dropdown->IsExpanded());
  EXPECT_EQ(changed, -1);
}

// Mistakes show at two times. A bad type, field or listener list makes Instantiate return null
// with a message, while a listener that names a missing object, component or member is reported
// only when it is called.
TEST(ControlTemplates, BadValuesAndListenersGiveClearErrorsAndNoCrash) {
  Engine engine{EngineOptions{1.0 / 60.0, true}};
  struct Case {
    const char* tpl;
    const char* error;
  } cases[] = {
      {R"({"name": "x", "components": [{"type": "Engine.UI.NoSuchControl"}]})", "unknown component type \"Engine.UI.NoSuchControl\""},
      {R"({"name": "x", "transform": {"kind": "UiRect"}, "components": [{"type": "Image", "fields": {"fillAmount": "full"}}]})",
       "field \"fillAmount\""},
      {R"({"name": "x", "transform": {"kind": "UiRect"}, "components": [{"type": "Image", "fields": {"type": 9}}]})",
       "Image.type must be 0..3"},
      {R"({"name": "x", "transform": {"kind": "UiRect"}, "components": [{"type": "Button", "fields": {"onClick": {"member": "x"}}}]})",
       "a listener list must be an array"},
      {R"({"name": "x", "transform": {"kind": "UiRect"}, "components": [{"type": "Button", "fields": {"onClick": [{"target": "a"}]}}]})",
       "member"},
      {R"({"name": "x", "transform": {"kind": "UiRect", "anchorMin": "left"}})", "anchorMin"},
  };
  for (auto& c : cases) {
    // Declared inside the loop, so a message left from one case cannot satisfy the next.
    std::string error;
    EXPECT_EQ(Template::Instantiate(Json::parse(c.tpl), nullptr, error), nullptr) << c.tpl;
    // Each case gives only a part of the message, so the wording around it may change freely.
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
  // All the cases name their object "x", except that the name alone is looked up, so one search
  // covers leftovers of any of them.
  EXPECT_EQ(SceneObject::Find("x"), nullptr) << "nothing is left behind";

  // Listeners that name what is not there: one error line each when clicked; the rest still run.
  hearth::test::LogCapture log;
  std::string error;
  SceneObject* o = Template::Instantiate(Json::parse(R"({"name": "btn", "transform": {"kind": "UiRect"},
      "components": [{"type": "Image"}, {"type": "Button", "fields": {"onClick": [
        {"target": "Missing", "member": "SetActive", "argument": false},
        {"target": "", "component": "Slider", "member": "value"},
        {"target": "", "component": "Image", "member": "noSuchMember", "argument": 1},
        {"target": "", "component": "Image", "member": "fillAmount", "argument": "lots"},
        {"target": "", "component": "Image", "member": "fillAmount", "argument": 0.5}]}}]})"),
                                           nullptr, error);
  ASSERT_NE(o, nullptr) << error;
  // Press runs the listeners without a touch or a raycast, so this test needs neither an event
  // system nor a canvas.
  o->GetComponent<Button>()->Press();
  const auto errors = log.Errors();
  // Four of the five listeners are wrong, and errors come in listener order, so the index below is
  // the place in the list. The assertion also keeps those indices in range.
  ASSERT_EQ(errors.size(), 4u);
  EXPECT_NE(errors[0].find("no object at \"Missing\""), std::string::npos) << errors[0];
  EXPECT_NE(errors[1].find("has no Slider"), std::string::npos) << errors[1];
  EXPECT_NE(errors[2].find("no settable member \"noSuchMember\""), std::string::npos) << errors[2];
  EXPECT_NE(errors[3].find("bad argument"), std::string::npos) << errors[3];
  // The fifth listener comes after all the failing ones, so 0.5 proves that a failure does not end
  // the list.
  EXPECT_FLOAT_EQ(o->GetComponent<Image>()->fillAmount(), 0.5f);
}

}  // namespace
