// Script bridges driven as a player would: taps through the event system to EventTriggerListener's
// script events, drags that swallow the click, taps on empty space, events passed down, and LuaBridge
// binding a script instance from luaComponentMap and tearing it down.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/assets/template.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/layers.h"
#include "engine/core/scene_object.h"
#include "engine/core/screen.h"
#include "engine/core/transform.h"
#include "engine/ui/event_system.h"
#include "host/script/event_trigger_listener.h"
#include "host/script/lua_bridge.h"
#include "host/script/lua_manager.h"
#include "host/script/pointer_helpers.h"
#include "support/log_capture.h"
#include "support/touch_input.h"

namespace {

using namespace engine;
using Common::Utils::EventTriggerListener;
using Common::Utils::LuaManager;

// 1080 x 1920, UI units are pixels. Card spans x 340..740, y 860..1060; Stack holds three 200 x 200
// layers at the top-left (x 100..300, y 1620..1820), Over in front.
const char* kScreen = R"({
  "name": "Canvas", "layer": "UI", "transform": {"kind": "UiRect"},
  "components": [{"type": "Engine.UI.Canvas"}, {"type": "Engine.UI.CanvasScaler"}, {"type": "Engine.UI.GraphicRaycaster"}],
  "children": [
    {"name": "Card", "layer": "UI", "transform": {"kind": "UiRect", "sizeDelta": [400, 200]}, "components": [{"type": "Engine.UI.Image"}]},
    {"name": "Bottom", "layer": "UI", "transform": {"kind": "UiRect", "anchoredPosition": [-340, 760], "sizeDelta": [200, 200]}, "components": [{"type": "Engine.UI.Image"}]},
    {"name": "Middle", "layer": "UI", "transform": {"kind": "UiRect", "anchoredPosition": [-340, 760], "sizeDelta": [200, 200]}, "components": [{"type": "Engine.UI.Image"}]},
    {"name": "Top", "layer": "UI", "transform": {"kind": "UiRect", "anchoredPosition": [-340, 760], "sizeDelta": [200, 200]}, "components": [{"type": "Engine.UI.Image"}]},
    {"name": "Over", "layer": "UI", "transform": {"kind": "UiRect", "anchoredPosition": [-340, 760], "sizeDelta": [200, 200]}, "components": [{"type": "Engine.UI.Image"}]}
  ]})";

// Each test runs on a fresh fixture: SetUp builds an event system, the kScreen canvas and a Lua
// environment, and the tests then drive them by touches or by direct calls. Script events end up
// as ids in the Lua global table events, which Events() reads and empties.
class ScriptBridges : public ::testing::Test {
 protected:
  // The engine member already exists here, because gtest constructs the fixture object before it
  // calls SetUp. An ASSERT that fails in SetUp skips the test body, so the tests may use root and
  // L without checking them.
  void SetUp() override {
    Screen::SetSize(1080, 1920);
    SceneObject::Create("EventSystem")->AddComponent<EventSystem>();
    std::string error;
    root = Template::Instantiate(nlohmann::json::parse(kScreen), nullptr, error);
    ASSERT_NE(root, nullptr) << error;
    host = LuaManager::Instance();
    host->InitLuaEnv();
    L = host->LuaEnv()->state();
    // The dispatch function keeps the id and drops data, so the tests compare ids and their order
    // but not payloads. It looks up the global events on each call, which is why Events() can swap
    // in a new table without registering the function again.
    ASSERT_EQ(luaL_dostring(L, R"(
      events = {}
      Common.Utils.LuaManager.Instance:SetDispathcLuaEventFunc(function(id, data)
        events[#events + 1] = tostring(id)
      end))"), LUA_OK) << lua_tostring(L, -1);
    // One frame passes before the first touch, so the new canvas and event system have been
    // stepped once when a test begins.
    engine.Step();
  }
  // Returns the ids received since the last call, joined by commas, and starts a new table. Each
  // check therefore sees just what happened after the previous one, and "" means that nothing was
  // sent.
  std::string Events() {
    luaL_dostring(L, "return table.concat(events, ',')");
    // The text is copied into a std::string before the pop, because Lua guarantees the pointer
    // only while the value is on the stack.
    std::string s = lua_tostring(L, -1);
    lua_pop(L, 1);
    luaL_dostring(L, "events = {}");
    return s;
  }
  void Touch(float x, float y, TouchPhase phase) { hearth::test::TouchFrame(engine, x, y, phase); }
  // After the tap one more frame runs with no touches at all, so the released finger is gone
  // before the next tap begins.
  void Tap(float x, float y) {
    hearth::test::TapAt(engine, x, y);
    Input::SetTouches({});
    engine.Step();
  }
  // The name has to belong to a child of the canvas: the result of Find is dereferenced at once,
  // so a misspelt name crashes the test instead of failing it.
  SceneObject* Child(const char* name) { return root->transform()->Find(name)->sceneObject(); }
  Engine engine{EngineOptions{1.0 / 60.0, true}};
  SceneObject* root = nullptr;
  LuaManager* host = nullptr;
  lua_State* L = nullptr;
};

// Script events are named by the object's instance id followed by the event type, so an object
// with id 12 sends "12PointerClick". SetEventHandle returns that same string, which lets a caller
// know what to listen for.
TEST_F(ScriptBridges, TapsReachScriptEventsWithTheirIds) {
  SceneObject* card = Child("Card");
  auto* listener = EventTriggerListener::Get(card);
  EXPECT_EQ(EventTriggerListener::Get(card), listener) << "Get adds one listener only";
  const std::string id = std::to_string(card->GetInstanceID());
  EXPECT_EQ(listener->SetEventHandle(EventTriggerType::PointerClick), id + "PointerClick");
  EXPECT_EQ(listener->SetEventHandle(EventTriggerType::PointerDown), id + "PointerDown");
  EXPECT_EQ(listener->SetEventHandle(EventTriggerType::Submit), id + "Submit");
  EXPECT_EQ(listener->HandlerFor(EventTriggerType::Submit), nullptr) << "Submit registers nothing";
  Tap(540, 960);
  // The ids come in the order of the gesture, down before click, although the click was registered
  // first.
  EXPECT_EQ(Events(), id + "PointerDown," + id + "PointerClick");
  // This point is below the card, which starts at y 860, and far below the stack, which starts at
  // y 1620, so no listener is hit.
  Tap(100, 100);
  EXPECT_EQ(Events(), "") << "a tap elsewhere";
  BaseEventData submit(EventSystem::current());
  // Submit is sent straight to the card, without a raycast. SetEventHandle gave back an id for it
  // earlier, yet nothing may arrive, because no handler was stored.
  ExecuteEvent(card, EventTriggerType::Submit, submit);
  EXPECT_EQ(Events(), "");
}

// The listener is tested twice, first by calling its callbacks by hand and then by real touches,
// so a failure shows whether the listener's own flag or the event order from the event system is
// at fault.
TEST_F(ScriptBridges, AClickThatEndsADragIsSwallowed) {
  SceneObject* card = Child("Card");
  auto* listener = EventTriggerListener::Get(card);
  const std::string id = std::to_string(card->GetInstanceID());
  // PointerDown is left out on purpose of the expected strings below: without a handler the press
  // sends no id.
  for (auto k : {EventTriggerType::PointerClick, EventTriggerType::BeginDrag, EventTriggerType::EndDrag})
    listener->SetEventHandle(k);
  // Direct engine callbacks: a click between begin and end drag does nothing.
  PointerEventData data(EventSystem::current());
  // OnBeginDrag raises the flag that OnDraging reports and OnEndDrag lowers it. Of the two
  // identical OnPointerClick calls, the one made while the flag is up sends nothing, so four calls
  // after the first give three ids in total.
  listener->OnBeginDrag(data);
  EXPECT_TRUE(listener->OnDraging());
  listener->OnPointerClick(data);
  listener->OnEndDrag(data);
  EXPECT_FALSE(listener->OnDraging());
  listener->OnPointerClick(data);
  EXPECT_EQ(Events(), id + "BeginDrag," + id + "EndDrag," + id + "PointerClick");
  // Through the event system: a press dragged 100 px along the card and released on it.
  Touch(540, 960, TouchPhase::Began);
  // The finger goes from x 540 over 590 to 640 and stays left of the card's edge at 740. Press and
  // release are thus on the same object, which is what makes a click possible at the end of the
  // drag.
  Touch(590, 960, TouchPhase::Moved);
  Touch(640, 960, TouchPhase::Moved);
  Touch(640, 960, TouchPhase::Ended);
  Input::SetTouches({});
  engine.Step();
  EXPECT_EQ(Events(), id + "BeginDrag," + id + "EndDrag") << "the click that ends the drag is swallowed";
  EXPECT_FALSE(listener->OnDraging());
  // A plain tap afterwards has to click again, which shows that the drag left no state behind.
  Tap(540, 960);
  EXPECT_EQ(Events(), id + "PointerClick");
}

// The code given to RegisterEvent arrives as the event id, so a registered 77 reads back as "77".
TEST_F(ScriptBridges, EmptySpaceTapsSendTheirCodeOncePerPress) {
  auto* empty = SceneObject::Create("Empty")->AddComponent<Common::Utils::EventTriggerEmptyListener>();
  empty->RegisterEvent(77);
  engine.Step();
  Touch(540, 960, TouchPhase::Began);  // on the card (layer UI)
  Touch(540, 960, TouchPhase::Ended);
  EXPECT_EQ(Events(), "");
  // x 900 is right of the card's edge at 740 and y 300 is below both the card and the stack, so no
  // image is under the finger.
  Touch(900, 300, TouchPhase::Began);  // bare scene
  // The finger rests for five frames; a listener that sent its code on each frame of the press
  // would give a longer list than the single 77 expected.
  for (int i = 0; i < 5; ++i) Touch(900, 300, TouchPhase::Stationary);
  Touch(900, 300, TouchPhase::Ended);
  EXPECT_EQ(Events(), "77");
}

// Over is in front and takes the tap, and its hander sends the event on to what lies beneath,
// front to back: Top, Middle, Bottom. The counters tell how far it got.
TEST_F(ScriptBridges, PassEventReachesTheTwoObjectsBeneath) {
  auto* pass = Child("Over")->AddComponent<Common::Utils::PassEventHander>();
  pass->depth = 2;
  int bottom = 0, middle = 0, top = 0;
  // Makes a handler that holds a reference to the given counter, so the counter has to live as
  // long as taps can reach the listener. Setting it back to zero is enough to start a new count,
  // with no need to register again.
  auto count = [](int& n) { return [&n](SceneObject*, BaseEventData&) { ++n; }; };
  EventTriggerListener::Get(Child("Bottom"))->SetEventHandle(EventTriggerType::PointerClick, count(bottom));
  EventTriggerListener::Get(Child("Middle"))->SetEventHandle(EventTriggerType::PointerClick, count(middle));
  EventTriggerListener::Get(Child("Top"))->SetEventHandle(EventTriggerType::PointerClick, count(top));
  // The centre of the four stacked squares: 540 - 340 = 200 and 960 + 760 = 1720.
  Tap(200, 1720);
  EXPECT_EQ(top, 1);
  EXPECT_EQ(middle, 1);
  EXPECT_EQ(bottom, 0) << "depth 2 stops after two objects";
  // The listener's own form passes to every hit but the one the event is over, from a script.
  top = middle = bottom = 0;
  // The event is built in Lua with a position but no raycast result, so there is no object for
  // PassEvent to leave out.
  ASSERT_EQ(luaL_dostring(L, R"(
    local data = Engine.UI.PointerEventData(Engine.UI.EventSystem.current)
    data.position = Engine.Vector2(200, 1720)
    Common.Utils.EventTriggerListener.PassEvent(data, Engine.UI.EventTrigger.EventTriggerType.PointerClick))"), LUA_OK)
      << lua_tostring(L, -1);
  // No current raycast: every hit gets it, Over too, whose hander passes it on to the two beneath again.
  EXPECT_EQ(top, 2);
  // The direct pass gives one click each to Top, Middle and Bottom. Over is hit too, and its
  // hander with depth 2 adds one for Top and one for Middle, hence 2, 2 and 1.
  EXPECT_EQ(middle, 2);
  EXPECT_EQ(bottom, 1);
}

// How many of the three beneath get a tap, by depth: the count is checked after each receiver, so a
// depth of 0 or less still passes to the front-most one.
TEST_F(ScriptBridges, PassEventDepthCountsReceiversAndReachesAtLeastOne) {
  auto* pass = Child("Over")->AddComponent<Common::Utils::PassEventHander>();
  int bottom = 0, middle = 0, top = 0;
  auto count = [](int& n) { return [&n](SceneObject*, BaseEventData&) { ++n; }; };
  EventTriggerListener::Get(Child("Bottom"))->SetEventHandle(EventTriggerType::PointerClick, count(bottom));
  EventTriggerListener::Get(Child("Middle"))->SetEventHandle(EventTriggerType::PointerClick, count(middle));
  EventTriggerListener::Get(Child("Top"))->SetEventHandle(EventTriggerType::PointerClick, count(top));
  struct Case {
    int depth;
    int top, middle, bottom;
  };
  // With depth 0 the first receiver already brings the count to 1, which is past the limit, so it
  // stops there, just as with -3 or 1. Depth 10 is more than the three objects beneath, so the
  // pass ends when the hits run out.
  for (const Case c : {Case{-3, 1, 0, 0}, Case{0, 1, 0, 0}, Case{1, 1, 0, 0}, Case{3, 1, 1, 1}, Case{10, 1, 1, 1}}) {
    SCOPED_TRACE("depth " + std::to_string(c.depth));
    pass->depth = c.depth;
    // The handlers were registered once, outside the loop, and still point at these counters, so
    // they are zeroed before each tap.
    top = middle = bottom = 0;
    Tap(200, 1720);
    EXPECT_EQ(top, c.top);
    EXPECT_EQ(middle, c.middle);
    EXPECT_EQ(bottom, c.bottom);
  }
}

// Shows the order of a bind: create the instance, find it by the returned name, set its owner,
// link the values in list order, then call Awake.
TEST_F(ScriptBridges, LuaBridgeLinksValuesInOrderBeforeAwake) {
  // CreateInst follows the contract the bridge relies on: it stores the instance in
  // luaComponentMap under the class name and returns the key. Awake adds '+owner' only if the
  // owner field is already set when it runs.
  ASSERT_EQ(luaL_dostring(L, R"(
    calls = {}
    luaComponentMap = { Mover = {} }
    Mover = {}
    function Mover:CreateInst(className)
      local inst = { }
      function inst:LinkValue(k, v) calls[#calls + 1] = k .. '=' .. v end
      function inst:Awake() calls[#calls + 1] = 'Awake' .. (self.owner and '+owner' or '') end
      luaComponentMap[className].m1 = inst
      return 'm1'
    end)"), LUA_OK) << lua_tostring(L, -1);
  auto* go = SceneObject::Create("Mover");
  // The object is inactive while the component is added, so the bridge does not bind before
  // ScriptName and LuaKV are filled in. Activating it does the whole bind at once; no frame is
  // stepped before the calls are read.
  go->SetActive(false);
  auto* bridge = go->AddComponent<Framework::Lua::LuaBridge>();
  bridge->ScriptName = "Mover";
  bridge->LuaKV = {{"speed", 2.5f}, {"range", 10.f}};
  go->SetActive(true);
  luaL_dostring(L, "return table.concat(calls, ',')");
  // The values arrive as Lua floats, which is why 10 is written as "10.0".
  EXPECT_STREQ(lua_tostring(L, -1), "speed=2.5,range=10.0,Awake+owner");
  lua_pop(L, 1);
  EXPECT_EQ(bridge->instName(), "m1");
  ASSERT_NE(bridge->luaObj(), nullptr);
  EXPECT_EQ(bridge->luaObj()->owner(), bridge);
}

TEST_F(ScriptBridges, LuaBridgeFailuresAreLoggedAndLeaveNoInstance) {
  // Each script breaks at a later point: Missing has no global table, Lost returns a key but has
  // no entry in luaComponentMap, and NoAwake is created and found but has no Awake to call.
  ASSERT_EQ(luaL_dostring(L, R"(
    luaComponentMap = { NoAwake = {} }
    NoAwake = { CreateInst = function(self, c) luaComponentMap[c].a = {} return 'a' end }
    Lost = { CreateInst = function() return 'nowhere' end })"), LUA_OK);
  struct Case {
    const char* script;
    const char* error;
    // True for NoAwake alone: its instance was found before the call to Awake failed, so luaObj
    // stays set.
    bool bound;
  } cases[] = {{"Missing", "no script class Missing", false},
               {"Lost", "luaComponentMap has no class Lost", false},
               {"NoAwake", "no such function Awake", true}};
  for (const auto& c : cases) {
    // A new capture for each case keeps the count of one error from including those of earlier
    // cases.
    hearth::test::LogCapture log;
    auto* go = SceneObject::Create(c.script);
    go->SetActive(false);
    auto* bridge = go->AddComponent<Framework::Lua::LuaBridge>();
    bridge->ScriptName = c.script;
    go->SetActive(true);
    auto errors = log.Errors();
    ASSERT_EQ(errors.size(), 1u) << c.script;
    EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
    EXPECT_EQ(bridge->luaObj() != nullptr, c.bound) << c.script;
  }
}

// Here the bridge is set up from a template instead of by hand, so nothing has to be switched off
// first.
TEST_F(ScriptBridges, TemplatesConfigureBridgesAndInvisibleTargets) {
  ASSERT_EQ(luaL_dostring(L, R"(
    calls = {}
    luaComponentMap = { Hud = {} }
    Hud = {}
    function Hud:CreateInst(className)
      local inst = {}
      function inst:LinkValue(k, v) calls[#calls + 1] = k .. '=' .. v end
      function inst:Awake() calls[#calls + 1] = 'Awake' end
      luaComponentMap[className].h = inst
      return 'h'
    end)"), LUA_OK) << lua_tostring(L, -1);
  // An invisible 300 x 300 area at the bottom-right (x 690..990, y 100..400) with the script behind it.
  const char* kHud = R"({"name": "Hud", "layer": "UI",
    "transform": {"kind": "UiRect", "anchoredPosition": [300, -710], "sizeDelta": [300, 300]},
    "components": [
      {"type": "Framework.Lua.LuaBridge", "fields": {"ScriptName": "Hud", "LuaKV": [{"Key": "speed", "Value": 2.5}, {"Key": "bad"}]}},
      {"type": "Common.UI.EmptyRaycast"}]})";
  // The capture starts before Instantiate, since the bad LuaKV entry is reported while the
  // template is being built.
  hearth::test::LogCapture log;
  std::string error;
  SceneObject* hud = Template::Instantiate(nlohmann::json::parse(kHud), root->transform(), error);
  ASSERT_NE(hud, nullptr) << error;
  luaL_dostring(L, "return table.concat(calls, ',')");
  // The entry without a Value is left out with an error, but the valid one is still linked and
  // Awake still runs.
  EXPECT_STREQ(lua_tostring(L, -1), "speed=2.5,Awake") << "fields from the template are set before the bridge binds";
  lua_pop(L, 1);
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_NE(log.Errors()[0].find("LuaKV entry {\"Key\":\"bad\"} is not a key and a number"), std::string::npos) << log.Errors()[0];
  auto* invisible = hud->GetComponent<Common::UI::EmptyRaycast>();
  ASSERT_NE(invisible, nullptr);
  EXPECT_TRUE(invisible->mesh().vertices.empty()) << "draws nothing";
  EventTriggerListener::Get(hud)->SetEventHandle(EventTriggerType::PointerClick);
  // The middle of the invisible area: 540 + 300 = 840 and 960 - 710 = 250.
  Tap(840, 250);
  EXPECT_EQ(Events(), std::to_string(hud->GetInstanceID()) + "PointerClick") << "but catches the tap";
}

// One hander is reused for a table of settings, and the clicks of the three objects beneath it are
// compared with the expected counts.
TEST_F(ScriptBridges, PassEventSkipsFilteredObjectsAndWithTheUiFlagThoseOffTheUiLayer) {
  auto* pass = Child("Over")->AddComponent<Common::Utils::PassEventHander>();
  std::map<std::string, int> clicks;
  for (const char* name : {"Bottom", "Middle", "Top"})
    EventTriggerListener::Get(Child(name))->SetEventHandle(
        EventTriggerType::PointerClick, [&clicks, name](SceneObject*, BaseEventData&) { ++clicks[name]; });
  struct Case {
    const char* name;
    std::vector<const char*> filter;
    // Passes to UI-layer objects only when true.
    bool isUI;
    bool middleOffUi;  // Middle on the "Default" layer
    int depth;
    int top, middle, bottom;
  } cases[] = {
      {"filtered top", {"Top"}, false, false, 10, 0, 1, 1},
      {"a filtered object uses up no depth", {"Top"}, false, false, 1, 0, 1, 0},
      {"UI flag skips an object off the UI layer", {}, true, true, 10, 1, 0, 1},
      {"without the flag the layer does not matter", {}, false, true, 10, 1, 1, 1},
      {"filter and flag together", {"Bottom"}, true, true, 10, 1, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pass->filter.clear();
    for (const char* f : c.filter) pass->filter.emplace_back(Child(f));
    pass->isUI = c.isUI;
    pass->depth = c.depth;
    // The layer is set in each case, not just where it differs, because Middle would otherwise
    // stay off the UI layer for the cases that follow.
    Child("Middle")->SetLayer(c.middleOffUi ? 0 : Layers::NameToLayer("UI"));
    clicks.clear();
    Tap(200, 1720);
    // Reading a missing key with [] gives 0, so an object that got no click after the clear
    // compares equal to an expected 0.
    EXPECT_EQ(clicks["Top"], c.top);
    EXPECT_EQ(clicks["Middle"], c.middle);
    EXPECT_EQ(clicks["Bottom"], c.bottom);
  }
}

TEST_F(ScriptBridges, LuaBridgeOnDistroyTearsTheInstanceDownOnlyWhenCalled) {
  ASSERT_EQ(luaL_dostring(L, R"(
    calls = {}
    luaComponentMap = { Pet = {} }
    Pet = {}
    function Pet:CreateInst(className)
      local inst = {}
      function inst:Awake() end
      function inst:OnDistroy() calls[#calls + 1] = 'OnDistroy' end
      function inst:DestroyInst(name) calls[#calls + 1] = 'DestroyInst:' .. tostring(name) end
      luaComponentMap[className].p7 = inst
      return 'p7'
    end)"), LUA_OK) << lua_tostring(L, -1);
  // Reads the recorded calls and empties the table in one chunk, so each check covers just the
  // steps since the last one.
  auto calls = [this] {
    luaL_dostring(L, "local s = table.concat(calls, ',') calls = {} return s");
    std::string s = lua_tostring(L, -1);
    lua_pop(L, 1);
    return s;
  };
  auto* go = SceneObject::Create("Pet");
  go->SetActive(false);
  auto* bridge = go->AddComponent<Framework::Lua::LuaBridge>();
  bridge->ScriptName = "Pet";
  go->SetActive(true);
  ASSERT_EQ(bridge->instName(), "p7");
  EXPECT_EQ(calls(), "");
  // Scripts call it by its name on the component.
  ASSERT_EQ(luaL_dostring(L, "Engine.SceneObject.Find('Pet'):GetComponent(Framework.Lua.LuaBridge):OnDistroy()"), LUA_OK)
      << lua_tostring(L, -1);
  EXPECT_EQ(calls(), "OnDistroy,DestroyInst:p7") << "the instance's teardown, then its removal by name";
  EXPECT_EQ(bridge->instName(), "") << "the name is forgotten";
  // It is not the engine's destruction callback: destroying the object calls neither.
  auto* other = SceneObject::Create("Pet");
  other->SetActive(false);
  auto* second = other->AddComponent<Framework::Lua::LuaBridge>();
  second->ScriptName = "Pet";
  other->SetActive(true);
  Object::Destroy(other);
  // The frame after Destroy lets the engine finish the destruction before the calls are read.
  engine.Step();
  EXPECT_EQ(calls(), "");
}

}  // namespace
