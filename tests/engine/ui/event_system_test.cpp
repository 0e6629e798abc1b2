// Pointer, selection and navigation events, driven by touches and mouse injected over frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/math/rect.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/ui/base_raycaster.h"
#include "engine/ui/event_system.h"
#include "engine/ui/event_trigger.h"

namespace {

using namespace engine;

// Screen rectangles standing for UI elements; a higher depth is in front.
class RectRaycaster : public BaseRaycaster {
 public:
  // Holds a bare pointer that Raycast follows on each call, so an area must be removed before its
  // object is destroyed.
  struct Area {
    SceneObject* object;
    Rect rect;
    int depth;
  };
  std::vector<Area> areas;
  // Ranks this raycaster against others. Depth decides between hits of one raycaster, priority
  // between raycasters.
  int priority = 0;
  int sortOrderPriority() const override { return priority; }
  // Adds one result for each area under the pointer, in list order and without sorting; picking
  // the front one is the event system's work. It appends and does not clear, so results already in
  // the list stay.
  void Raycast(const PointerEventData& data, std::vector<RaycastResult>& results) override {
    for (auto& a : areas) {
      // Inactive objects give no hit although their area stays in the list. Tests that hide an
      // object depend on this.
      if (!a.object->activeInHierarchy() || !a.rect.Contains(data.position)) continue;
      RaycastResult r;
      r.sceneObject = a.object;
      r.depth = a.depth;
      r.screenPosition = data.position;
      results.push_back(r);
    }
  }
};

// Records every event kind it gets as "object:Kind", with a copy of the pointer data of the last one.
class Recorder : public EventTrigger {
 public:
  // May stay null, in which case events are not recorded. The listeners read it when an event
  // arrives, so it can be set after the component has been added.
  std::vector<std::string>* log = nullptr;
  // Built without an event system and filled by CopyFrom, so it stays readable after the event is
  // over.
  PointerEventData last{nullptr};
  // Subscribes to each kind by counting from 0 up to kEventTriggerTypeCount, which relies on the
  // enum values having no gaps. Each listener keeps its own copy of the kind, since the loop
  // variable is gone by the time an event comes.
  void Awake() override {
    for (int k = 0; k < kEventTriggerTypeCount; ++k) {
      auto kind = static_cast<EventTriggerType>(k);
      AddListener(kind, [this, kind](BaseEventData& d) {
        if (log) log->push_back(sceneObject()->name() + ":" + EventTriggerTypeName(kind));
        // Events that carry no pointer data are logged but leave the last copy as it was.
        if (auto* p = dynamic_cast<PointerEventData*>(&d)) CopyFrom(*p);
      });
    }
  }
  // Copies field by field and covers just the fields listed. A test that wants to read another one
  // from the copy has to add it here first, or it will see the default value.
  void CopyFrom(const PointerEventData& p) {
    last.pointerId = p.pointerId;
    last.position = p.position;
    last.delta = p.delta;
    last.pressPosition = p.pressPosition;
    last.clickCount = p.clickCount;
    last.pointerPress = p.pointerPress;
    last.pointerEnter = p.pointerEnter;
    last.pointerDrag = p.pointerDrag;
    last.pointerCurrentRaycast = p.pointerCurrentRaycast;
  }
};

// Only takes clicks, downs and ups: no drag handler, no hover.
class ClickOnly : public Behaviour, public PointerClickHandler, public PointerDownHandler, public PointerUpHandler {
 public:
  std::vector<std::string>* log = nullptr;
  void OnPointerClick(PointerEventData& d) override { Note("PointerClick", d); }
  void OnPointerDown(PointerEventData& d) override { Note("PointerDown", d); }
  void OnPointerUp(PointerEventData& d) override { Note("PointerUp", d); }
  // Clicks get their count appended, as in "b:PointerClick#2", so a test can compare the counts
  // within the log. Downs and ups are logged without one.
  void Note(const char* kind, PointerEventData& d) {
    std::string count = std::string(kind) == "PointerClick" ? "#" + std::to_string(d.clickCount) : "";
    if (log) log->push_back(sceneObject()->name() + ":" + kind + count);
  }
};

// Selects itself when pressed, as selectable controls do.
class SelectOnDown : public Behaviour, public PointerDownHandler {
 public:
  // Passes the press data along with the selection, so the selection change is made as part of
  // that press.
  void OnPointerDown(PointerEventData& d) override { d.eventSystem()->SetSelectedObject(sceneObject(), &d); }
};

// The delta is zero even for moved touches. Movement in these tests comes from the change of
// position between frames.
Touch T(int finger, float x, float y, TouchPhase phase) { return Touch{finger, Vector2{x, y}, Vector2{0, 0}, phase}; }

// Fixture with one event system and one raycaster whose areas the tests fill in. Events of all
// recorders go into a single log, so the order between different objects can be checked as well as
// the order on one.
class EventSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SceneObject* es = SceneObject::Create("EventSystem");
    system = es->AddComponent<EventSystem>();
    raycaster = es->AddComponent<RectRaycaster>();
  }
  // Makes an object that can be hit and that records all events. It also counts as a drag handler,
  // so a press on it logs InitializePotentialDrag; tests that want no drag handler use ClickOnly.
  Recorder* Element(const char* name, Rect rect, int depth, SceneObject* parent = nullptr) {
    SceneObject* o = SceneObject::Create(name);
    if (parent) o->transform()->SetParent(parent->transform(), false);
    raycaster->areas.push_back({o, rect, depth});
    auto* r = o->AddComponent<Recorder>();
    r->log = &log;
    return r;
  }
  // Replaces the whole set of touches and runs one frame. Each finger still on the screen has to
  // be passed again each time, because one left out counts as gone.
  void Frame(std::vector<Touch> touches) {
    Input::SetTouches(std::move(touches));
    engine.Step();
  }
  // Press and release at the same place in two consecutive frames.
  void Tap(float x, float y, int finger = 0) {
    Frame({T(finger, x, y, TouchPhase::Began)});
    Frame({T(finger, x, y, TouchPhase::Ended)});
  }
  Engine engine{EngineOptions{1.0 / 60.0, true}};
  EventSystem* system = nullptr;
  RectRaycaster* raycaster = nullptr;
  std::vector<std::string> log;
};

using Log = std::vector<std::string>;

// Uses finger 3 so that an id confused with an index into the touch list would show.
TEST_F(EventSystemTest, TapSendsEnterDownUpClickExitWithItsData) {
  Recorder* button = Element("button", Rect{100, 100, 200, 80}, 1);
  Element("elsewhere", Rect{500, 500, 50, 50}, 1);
  Frame({T(3, 150, 120, TouchPhase::Began)});
  // The pointer enters before it presses, and the possible drag is announced last.
  EXPECT_EQ(log, (Log{"button:PointerEnter", "button:PointerDown", "button:InitializePotentialDrag"}));
  EXPECT_EQ(button->last.pointerId, 3);
  EXPECT_EQ(button->last.pressPosition, (Vector2{150, 120}));
  EXPECT_EQ(button->last.pointerEnter.get(), button->sceneObject());
  log.clear();
  Frame({T(3, 152, 121, TouchPhase::Stationary)});
  // A finger that rests, here 2 pixels off its press, sends nothing.
  EXPECT_EQ(log, Log{});
  Frame({T(3, 152, 121, TouchPhase::Ended)});
  // The exit follows the click: a lifted finger hovers over nothing.
  EXPECT_EQ(log, (Log{"button:PointerUp", "button:PointerClick", "button:PointerExit"}));
  EXPECT_EQ(button->last.position, (Vector2{152, 121}));
  // The press position stays where the finger came down while the position follows it, so handlers
  // can measure the distance between them.
  EXPECT_EQ(button->last.pressPosition, (Vector2{150, 120}));
  EXPECT_EQ(button->last.clickCount, 1);
  EXPECT_FALSE(system->IsPointerOverObject(3));
}

// Three rounds: a point with one hit, a point where two depths compete, and the same point with a
// second raycaster on top.
TEST_F(EventSystemTest, FrontMostHitTakesThePressAcrossRaycasters) {
  Element("back", Rect{0, 0, 400, 400}, 1);
  Element("front", Rect{50, 50, 100, 100}, 5);
  SceneObject* other = SceneObject::Create("overlay");
  auto* top = other->AddComponent<RectRaycaster>();
  top->priority = 10;  // a canvas sorted above: wins over any depth of the lower one
  // The front area ends at 150, so this point lies in the back one alone. The second raycaster has
  // no areas yet and must not get in the way.
  Tap(300, 300);
  EXPECT_EQ(log, (Log{"back:PointerEnter", "back:PointerDown", "back:InitializePotentialDrag", "back:PointerUp",
                      "back:PointerClick", "back:PointerExit"}));
  log.clear();
  Tap(60, 60);
  // Both areas hold (60, 60) and depth 5 beats 1. Entry 0 is the enter, so the press is entry 1.
  EXPECT_EQ(log[1], "front:PointerDown");
  log.clear();
  SceneObject* o = SceneObject::Create("topmost");
  // Depth 0 is below both other areas. It wins through its raycaster's priority of 10 against 0.
  top->areas.push_back({o, Rect{0, 0, 400, 400}, 0});
  auto* rec = o->AddComponent<ClickOnly>();
  rec->log = &log;
  Tap(60, 60);
  EXPECT_EQ(log, (Log{"topmost:PointerDown", "topmost:PointerUp", "topmost:PointerClick#1"}));
}

// ClickOnly has no drag handler, so this is about the release alone and not about a drag that
// swallows the click.
TEST_F(EventSystemTest, ReleaseOverAnotherObjectIsNoClick) {
  auto* a = SceneObject::Create("a")->AddComponent<ClickOnly>();
  auto* b = SceneObject::Create("b")->AddComponent<ClickOnly>();
  a->log = b->log = &log;
  raycaster->areas = {{a->sceneObject(), Rect{0, 0, 100, 100}, 1}, {b->sceneObject(), Rect{200, 0, 100, 100}, 1}};
  Frame({T(0, 50, 50, TouchPhase::Began)});
  Frame({T(0, 250, 50, TouchPhase::Moved)});
  Frame({T(0, 250, 50, TouchPhase::Ended)});
  // The release goes to the object that was pressed, wherever the finger is by then. The object
  // under the finger hears nothing, as it was never pressed.
  EXPECT_EQ(log, (Log{"a:PointerDown", "a:PointerUp"}));
}

// The order across the two objects is the point here. Dragging continues to go to the card while
// the slot is under the finger.
TEST_F(EventSystemTest, DragPastThresholdThenDropEndsAfterTheClick) {
  Element("card", Rect{0, 0, 100, 100}, 1);
  Element("slot", Rect{300, 0, 100, 100}, 1);
  Frame({T(0, 50, 50, TouchPhase::Began)});
  Frame({T(0, 55, 50, TouchPhase::Moved)});  // within 10 px: not yet a drag
  EXPECT_EQ(std::count(log.begin(), log.end(), "card:BeginDrag"), 0);
  // 30 pixels from the press at x 50, which passes the threshold. BeginDrag and the first Drag
  // come in this same frame.
  Frame({T(0, 80, 50, TouchPhase::Moved)});
  // The hover moves from card to slot before the card gets its Drag, so a drag handler already
  // sees the new object as entered.
  Frame({T(0, 350, 50, TouchPhase::Moved)});
  Frame({T(0, 350, 50, TouchPhase::Ended)});
  // On release the card gets its up first, then the slot its drop, then the card its end of drag.
  // A handler can therefore act on the drop before the drag is closed. No click is sent.
  EXPECT_EQ(log, (Log{"card:PointerEnter", "card:PointerDown", "card:InitializePotentialDrag", "card:BeginDrag",
                      "card:Drag", "card:PointerExit", "slot:PointerEnter", "card:Drag", "card:PointerUp",
                      "slot:Drop", "card:EndDrag", "slot:PointerExit"}));
}

TEST_F(EventSystemTest, SmallMovementStillClicks) {
  Element("button", Rect{0, 0, 100, 100}, 1);
  Frame({T(0, 50, 50, TouchPhase::Began)});
  // 6 across and 2 up is about 6.3 pixels, under the threshold of 10, so the finger's wobble does
  // not turn the tap into a drag.
  Frame({T(0, 56, 52, TouchPhase::Moved)});
  Frame({T(0, 56, 52, TouchPhase::Ended)});
  EXPECT_EQ(std::count(log.begin(), log.end(), "button:PointerClick"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "button:BeginDrag"), 0);
}

// The second tap comes two frames after the first and counts as 2, even though it lands 2 pixels
// away.
TEST_F(EventSystemTest, QuickRepeatedTapsCountClicks) {
  auto* b = SceneObject::Create("b")->AddComponent<ClickOnly>();
  b->log = &log;
  raycaster->areas = {{b->sceneObject(), Rect{0, 0, 100, 100}, 1}};
  Tap(10, 10);
  Tap(12, 10);
  // 30 frames of a sixtieth of a second pass without a touch, after which the count starts again
  // at 1.
  for (int i = 0; i < 30; ++i) engine.Step();  // half a second
  Tap(10, 10);
  std::vector<std::string> clicks;
  for (auto& l : log)
    if (l.find("Click") != std::string::npos) clicks.push_back(l);
  EXPECT_EQ(clicks, (Log{"b:PointerClick#1", "b:PointerClick#2", "b:PointerClick#1"}));
}

// The children are in front at depth 2 but have no handlers, so events climb to the panel, which
// has them.
TEST_F(EventSystemTest, ParentsTakeWhatChildrenCannotAndHoverWalksTheTree) {
  Recorder* panel = Element("panel", Rect{0, 0, 400, 100}, 1);
  SceneObject* left = SceneObject::Create("left");
  SceneObject* right = SceneObject::Create("right");
  left->transform()->SetParent(panel->transform(), false);
  right->transform()->SetParent(panel->transform(), false);
  raycaster->areas.push_back({left, Rect{0, 0, 100, 100}, 2});
  raycaster->areas.push_back({right, Rect{300, 0, 100, 100}, 2});
  Frame({T(0, 50, 50, TouchPhase::Began)});
  EXPECT_EQ(log, (Log{"panel:PointerEnter", "panel:PointerDown", "panel:InitializePotentialDrag"}));
  // The raycast result still names the child that was hit. A handler on a parent can tell from it
  // which part of itself was touched.
  EXPECT_EQ(panel->last.pointerCurrentRaycast.sceneObject.get(), left);
  log.clear();
  // The move below covers 300 pixels and the panel can be dragged, so with the usual threshold a
  // drag would begin and spoil the click.
  system->pixelDragThreshold = 1000;  // keep it a press
  Frame({T(0, 350, 50, TouchPhase::Moved)});
  EXPECT_EQ(log, Log{});  // left and right have no handlers; the panel stays entered
  Frame({T(0, 350, 50, TouchPhase::Ended)});
  // Pressed over one child and released over the other, it is still a click: what has to match is
  // the object that handles it, and that is the panel both times.
  EXPECT_EQ(log, (Log{"panel:PointerUp", "panel:PointerClick", "panel:PointerExit"}));
}

// Each finger keeps a press of its own. Lifting the first must neither release nor click the
// button that the second still holds.
TEST_F(EventSystemTest, TwoFingersPressTwoButtons) {
  auto* a = SceneObject::Create("a")->AddComponent<ClickOnly>();
  auto* b = SceneObject::Create("b")->AddComponent<ClickOnly>();
  a->log = b->log = &log;
  raycaster->areas = {{a->sceneObject(), Rect{0, 0, 100, 100}, 1}, {b->sceneObject(), Rect{200, 0, 100, 100}, 1}};
  // Both presses fall in one frame and are delivered in the order of the list.
  Frame({T(0, 50, 50, TouchPhase::Began), T(1, 250, 50, TouchPhase::Began)});
  Frame({T(0, 50, 50, TouchPhase::Ended), T(1, 250, 50, TouchPhase::Stationary)});
  Frame({T(1, 250, 50, TouchPhase::Ended)});
  EXPECT_EQ(log, (Log{"a:PointerDown", "b:PointerDown", "a:PointerUp", "a:PointerClick#1", "b:PointerUp",
                      "b:PointerClick#1"}));
}

// The first half drops the finger without an end phase, the second ends it with Canceled. Both
// must let go of the button, or it would stay pressed.
TEST_F(EventSystemTest, FingerThatVanishesOrIsCancelledReleasesWithoutClick) {
  Element("button", Rect{0, 0, 100, 100}, 1);
  Frame({T(0, 50, 50, TouchPhase::Began)});
  engine.Step();  // no touch injected: the finger is gone
  EXPECT_EQ(log, (Log{"button:PointerEnter", "button:PointerDown", "button:InitializePotentialDrag",
                      "button:PointerUp", "button:PointerExit"}));
  log.clear();
  Frame({T(0, 50, 50, TouchPhase::Began)});
  // Same place as the press, where an ended touch would have been a click. The phase alone makes
  // the difference.
  Frame({T(0, 50, 50, TouchPhase::Canceled)});
  EXPECT_EQ(std::count(log.begin(), log.end(), "button:PointerClick"), 0);
  EXPECT_EQ(std::count(log.begin(), log.end(), "button:PointerUp"), 1);
}

// Keys have no position, so move and submit go to the selected object. The test follows a
// selection from the press that makes it to the press that ends it.
TEST_F(EventSystemTest, SelectionNavigationAndSubmitGoToTheSelectedObject) {
  Recorder* field = Element("field", Rect{0, 0, 100, 100}, 1);
  // The recorder does not select anything itself; this second component on the same object does it
  // during the press.
  field->sceneObject()->AddComponent<SelectOnDown>();
  Element("bare", Rect{200, 0, 100, 100}, 1);
  Tap(50, 50);
  EXPECT_EQ(system->currentSelectedObject(), field->sceneObject());
  EXPECT_NE(std::find(log.begin(), log.end(), "field:Select"), log.end());
  log.clear();
  engine.Step();
  // The selected object is told once per frame, even when there is no input.
  EXPECT_EQ(log, (Log{"field:UpdateSelected"}));
  log.clear();
  Input::SetKey("right", true);
  Input::SetKey("return", true);
  engine.Step();
  // Both keys go down in one frame. The update comes first, then the move, then the submit.
  EXPECT_EQ(log, (Log{"field:UpdateSelected", "field:Move", "field:Submit"}));
  // With both keys up before the next step, that frame is back to the update alone.
  Input::SetKey("right", false);
  Input::SetKey("return", false);
  log.clear();
  engine.Step();  // keys held down do not repeat
  EXPECT_EQ(log, (Log{"field:UpdateSelected"}));
  log.clear();
  // The object pressed here does not select itself, so the selection ends up empty instead of
  // moving over.
  Tap(250, 50);  // a press elsewhere drops the selection
  EXPECT_EQ(system->currentSelectedObject(), nullptr);
  // Entry 1 means that a single event comes before the deselect. It therefore belongs to the press
  // and does not wait for the release.
  EXPECT_EQ(log[1], "field:Deselect");
}

// Unlike a finger, the mouse is present without being pressed, so it can enter, leave and scroll
// with no button down.
TEST_F(EventSystemTest, MouseHoversPressesAndScrolls) {
  Element("list", Rect{0, 0, 100, 100}, 1);
  // Starts outside the list, so that the later enter comes from the move.
  Input::SetMouse(Vector2{500, 500}, false, false);
  engine.Step();
  EXPECT_EQ(log, Log{});
  Input::SetMouse(Vector2{50, 50}, false, false);
  engine.Step();
  EXPECT_EQ(log, (Log{"list:PointerEnter"}));
  Input::SetWheel(-1);
  engine.Step();
  // The wheel acts on what is under the mouse, with no press or selection needed.
  EXPECT_EQ(log.back(), "list:Scroll");
  Input::SetMouse(Vector2{50, 50}, true, false);
  engine.Step();
  Input::SetMouse(Vector2{50, 50}, false, false);
  engine.Step();
  // The click is the last entry here. A tap would add an exit after it, but the mouse is still
  // over the list.
  EXPECT_EQ(log.back(), "list:PointerClick");
  Input::SetMouse(Vector2{500, 50}, false, false);
  engine.Step();
  EXPECT_EQ(log.back(), "list:PointerExit");
  // The mouse keeps its pointer data under id -1, apart from the ids of the fingers.
  EXPECT_EQ(system->GetPointerData(-1)->pointerId, -1);
}

// Handlers may destroy objects while the event system is still busy with them. First the pressed
// object goes between press and release, then a whole parent chain during the walk that sends the
// enters.
TEST_F(EventSystemTest, HandlerThatDestroysItsObjectMidTapIsSafe) {
  SceneObject* o = SceneObject::Create("popup");
  raycaster->areas.push_back({o, Rect{0, 0, 100, 100}, 1});
  auto* trigger = o->AddComponent<EventTrigger>();
  int ups = 0;
  trigger->AddListener(EventTriggerType::PointerUp, [&](BaseEventData&) { ++ups; });
  trigger->AddListener(EventTriggerType::PointerDown, [&](BaseEventData&) {
    // The area goes before the object, because the raycaster would otherwise follow a dangling
    // pointer on the next frame.
    std::erase_if(raycaster->areas, [&](auto& a) { return a.object == o; });
    Object::DestroyImmediate(o);
  });
  Tap(50, 50);
  // The object was gone by the time of the release, so nothing received it.
  EXPECT_EQ(ups, 0);
  Tap(50, 50);  // nothing left under the finger

  // Entering a child whose handler destroys the whole chain above it, during the enter walk.
  SceneObject* panel = SceneObject::Create("panel");
  SceneObject* item = SceneObject::Create("item");
  item->transform()->SetParent(panel->transform(), false);
  // The panel has no area and can be reached by walking up from the item alone.
  raycaster->areas = {{item, Rect{0, 0, 100, 100}, 1}};
  int panelEnters = 0;
  panel->AddComponent<EventTrigger>()->AddListener(EventTriggerType::PointerEnter, [&](BaseEventData&) { ++panelEnters; });
  item->AddComponent<EventTrigger>()->AddListener(EventTriggerType::PointerEnter, [&](BaseEventData&) {
    raycaster->areas.clear();
    // Destroying the panel takes its child with it, so both the object being handled and the next
    // one in the walk disappear.
    Object::DestroyImmediate(panel);
  });
  Tap(50, 50);
  // The enter starts at the item and goes upwards. The panel was destroyed before its turn, so its
  // count stays at 0.
  EXPECT_EQ(panelEnters, 0);
  EXPECT_EQ(SceneObject::Find("panel"), nullptr);
}

// Hides its object on a click, as a start button does.
class HideOnClick : public Behaviour, public PointerClickHandler {
 public:
  void OnPointerClick(PointerEventData&) override { sceneObject()->SetActive(false); }
};

TEST_F(EventSystemTest, EveryHandlerOnThePressedObjectHearsAClickThatHidesIt) {
  SceneObject* o = SceneObject::Create("start");
  raycaster->areas.push_back({o, Rect{0, 0, 100, 100}, 1});
  // Added before the recording component, so the object is already hidden while its other click
  // handler still waits for the event.
  o->AddComponent<HideOnClick>();
  o->AddComponent<ClickOnly>()->log = &log;
  Tap(50, 50);
  // The click is logged in full: deactivating the object partway through does not take the event
  // from the handlers that remain.
  EXPECT_EQ(log, (Log{"start:PointerDown", "start:PointerUp", "start:PointerClick#1"}));
  EXPECT_FALSE(o->activeSelf());
  log.clear();
  // The area is still in the list; the raycaster skips it because the object is inactive.
  Tap(50, 50);
  EXPECT_EQ(log, Log{}) << "hidden: no further presses";
}

// Two different barriers. A disabled component is passed over although its object is still hit,
// and an inactive object gives no hit at all.
TEST_F(EventSystemTest, DisabledHandlersAndInactiveObjectsGetNothing) {
  Recorder* r = Element("button", Rect{0, 0, 100, 100}, 1);
  r->SetEnabled(false);
  Tap(50, 50);
  EXPECT_EQ(log, Log{});
  r->SetEnabled(true);
  r->sceneObject()->SetActive(false);
  Tap(50, 50);
  EXPECT_EQ(log, Log{});
}

// The new system has no raycaster on its own object and yet the tap reaches the button, so
// raycasters serve whichever system is current.
TEST_F(EventSystemTest, LatestEnabledSystemIsCurrentAndAloneProcesses) {
  Element("button", Rect{0, 0, 100, 100}, 1);
  EXPECT_EQ(EventSystem::current(), system);
  SceneObject* second = SceneObject::Create("EventSystem2");
  auto* other = second->AddComponent<EventSystem>();
  EXPECT_EQ(EventSystem::current(), other);
  Tap(50, 50);
  EXPECT_EQ(std::count(log.begin(), log.end(), "button:PointerClick"), 1);  // not twice
  second->SetActive(false);
  // With the newer system inactive the earlier one takes over again without being enabled anew.
  EXPECT_EQ(EventSystem::current(), system);
  Object::DestroyImmediate(system->sceneObject());
  // Destroying the last active system leaves none, so code that asks for the current one has to
  // expect null.
  EXPECT_EQ(EventSystem::current(), nullptr);
}

}  // namespace
