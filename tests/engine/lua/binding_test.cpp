// The script binding: naming contract, conversions, overloads, out parameters, identity, errors.
#include <gtest/gtest.h>

#include "support/log_capture.h"

#include <tuple>
#include <utility>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/math/vector3.h"
#include "engine/lua/bind.h"
#include "engine/lua/runtime.h"

namespace bindtest {

// Counts live instances: an argument left alive after a call shows a Lua error that skipped its
// destructor.
struct Tracked {
  // Copies are counted too, and the declared copy constructor leaves no implicit move, so each
  // construction is matched by one destructor call and the count returns to zero when none was
  // skipped.
  static inline int live = 0;
  Tracked() { ++live; }
  Tracked(const Tracked&) { ++live; }
  ~Tracked() { --live; }
};

}  // namespace bindtest

template <>
struct engine::lua::Value<bindtest::Tracked> {
  // Takes whatever the script passes, even nil, and never fails, so a call can hold a live C++
  // object while a later argument is still being converted.
  static bool Is(lua_State*, int) { return true; }
  static bindtest::Tracked Get(lua_State*, int, ArgError&) { return {}; }
};

namespace bindtest {

// A host class as scripts see one: shared ownership, fields, overloads, out parameters, callbacks.
struct Counter {
  int value = 0;
  std::string label = "c";
  int Add(int n) { return value += n; }
  std::string Describe() const { return label + "=" + std::to_string(value); }
  // Overloads by count and by kind.
  static std::string Pick(int) { return "int"; }
  static std::string PickText(std::string) { return "text"; }
  static std::string PickTwo(int, int) { return "two"; }
  // out parameter: comes back after the result.
  static bool Split(std::string text, std::string& head, int& rest) {
    head = text.substr(0, 1);
    rest = static_cast<int>(text.size()) - 1;
    return !text.empty();
  }
  static void Later(std::function<void(int, std::string)> cb) { pending = std::move(cb); }
  static inline std::function<void(int, std::string)> pending;
  static int Fails() { throw std::runtime_error("host refused"); }
  static int Track(Tracked, nlohmann::json any) { return static_cast<int>(any.size()); }
  static std::vector<std::string> List() { return {"a", "b"}; }
  static std::map<std::string, int> Map() { return {{"x", 1}}; }
  static std::optional<std::string> Maybe(bool some) { return some ? std::optional<std::string>("yes") : std::nullopt; }
  static std::shared_ptr<Counter> Make(std::optional<int> start) {
    auto c = std::make_shared<Counter>();
    c->value = start.value_or(0);
    return c;
  }
  // Several results: a flag with a host object (or nil), a value type and text.
  static std::tuple<bool, std::shared_ptr<Counter>> Found(bool found, std::optional<int> value) {
    return {found, found ? Make(value) : nullptr};
  }
  static std::pair<engine::Vector3, std::string> Pair() { return {engine::Vector3(1, 2, 3), "p"}; }
  static inline std::shared_ptr<Counter> shared = std::make_shared<Counter>();
  static std::shared_ptr<Counter> Shared() { return shared; }
  enum class Mode { A = 0, B = 1 };
};

// Holds a host object; hands it out by reference, as a field and through a free function.
struct Holder {
  // Stored by value, so a script that keeps a reference to it must keep the whole holder alive as
  // well.
  Counter inner;
  Counter& Inner() { return inner; }
  static std::shared_ptr<Holder> Make() { return std::make_shared<Holder>(); }
};
// A free function registered as a method: its first parameter receives the object the script calls
// it on.
const Counter& InnerOf(Holder& h) { return h.inner; }

// Overloads registered with the weaker form first: the choice must not depend on the order.
struct Forms {
  // The float form would also accept an integer, so picking the first form that fits would answer
  // "float" for Kind(1).
  static std::string Float(float) { return "float"; }
  static std::string Int(int) { return "int"; }
  static std::string Defaulted(int, std::optional<int>) { return "defaulted"; }
  static std::string Exact(int) { return "exact"; }
  static std::string Text(std::string) { return "text"; }
};

// Scripts reach the classes by their dotted names, as in Test.Holder(). Members returning `inner`
// by pointer, reference or field all have to lead to the same host object.
HEARTH_REGISTER {
  engine::lua::ClassBuilder<Holder>("Test.Holder")
      .constructor<&Holder::Make>()
      .field<&Holder::inner>("inner")
      .method<&Holder::Inner>("Inner")
      .method<&InnerOf>("InnerOf");
  engine::lua::ClassBuilder<Forms>("Test.Forms")
      .staticOverloads<&Forms::Float, &Forms::Int, &Forms::Text>("Kind")
      .staticOverloads<&Forms::Defaulted, &Forms::Exact>("Count");
}

HEARTH_REGISTER {
  engine::lua::ClassBuilder<Counter>("Test.Counter")
      .constructor<&Counter::Make>()
      .field<&Counter::value>("value")
      .field<&Counter::label>("label")
      .method<&Counter::Add>("Add")
      .method<&Counter::Describe>("Describe")
      .staticOverloads<&Counter::Pick, &Counter::PickText, &Counter::PickTwo>("Pick")
      .staticMethod<&Counter::Split>("Split")
      .staticMethod<&Counter::Later>("Later")
      .staticMethod<&Counter::Fails>("Fails")
      .staticMethod<&Counter::Track>("Track")
      .staticMethod<&Counter::List>("List")
      .staticMethod<&Counter::Map>("Map")
      .staticMethod<&Counter::Maybe>("Maybe")
      .staticMethod<&Counter::Found>("Found")
      .staticMethod<&Counter::Pair>("Pair")
      .staticProperty<&Counter::Shared>("Shared")
      .enumeration("Mode", {{"A", 0}, {"B", 1}});
}

class Binding : public ::testing::Test {
 protected:
  engine::Engine engine{engine::EngineOptions{1.0 / 60.0, true}};
  engine::lua::Runtime rt;

  // Runs code that returns one value and gives it as text.
  std::string Eval(const std::string& code) {
    std::string error;
    if (!rt.DoString("__result = tostring((function() " + code + " end)())", "test", error)) return "ERROR: " + error;
    lua_getglobal(rt.state(), "__result");
    std::string r = lua_tostring(rt.state(), -1);
    lua_pop(rt.state(), 1);
    return r;
  }
};

TEST_F(Binding, NamingContractAndConversions) {
  struct Case {
    const char* code;
    const char* want;
  };
  const Case cases[] = {
      {"local c = Test.Counter(5); c:Add(2); return c.value", "7"},
      {"local c = Test.Counter(); c.label = 'z'; c.value = 3; return c:Describe()", "z=3"},
      {"return Test.Counter.Pick(1)", "int"},
      {"return Test.Counter.Pick('x')", "text"},
      {"return Test.Counter.Pick(1, 2)", "two"},
      {"local ok, h, r = Test.Counter.Split('hello'); return tostring(ok)..h..r", "trueh4"},
      {"local l = Test.Counter.List(); return #l .. l[1] .. l[2]", "2ab"},
      {"return Test.Counter.Map().x", "1"},
      {"return Test.Counter.Maybe(false)", "nil"},
      {"return Test.Counter.Maybe(true)", "yes"},
      {"return Test.Counter.Mode.B", "1"},
      // Tuples are several results, each as if returned alone; the arguments are not among them.
      {"return select('#', Test.Counter.Found(true, 9))", "2"},
      {"local ok, c = Test.Counter.Found(true, 9); return tostring(ok) .. c.value .. c:Describe()", "true9c=9"},
      {"local ok, c = Test.Counter.Found(false, 9); return tostring(ok) .. tostring(c)", "falsenil"},
      {"local v, t = Test.Counter.Pair(); return v.z .. t", "3.0p"},
      {"return math.type(Test.Counter(2).value)", "integer"},
      // A whole-valued float reaches an integer parameter as that integer.
      {"local c = Test.Counter(1); c:Add(2.0); return math.type(c.value) .. c.value", "integer3"},
      {"local c = Test.Counter(2.0); c.value = c.value + 40.0; return math.type(c.value) .. c.value", "integer42"},
      {"return Test.Counter.Pick(2.0)", "int"},
      {"return Test.Counter.Shared == Test.Counter.Shared", "true"},
      {"return rawequal(Test.Counter.Shared, Test.Counter.Shared)", "true"},
      {"return Engine.Vector3(1, 2, 3) + Engine.Vector3(1, 1, 1) == Engine.Vector3(2, 3, 4)", "true"},
      {"return (2 * Engine.Vector2(1, 2)).y", "4.0"},
      {"local o = Engine.SceneObject('x'); return o.transform.sceneObject == o", "true"},
      {"local o = Engine.SceneObject('unique'); return rawequal(o, Engine.SceneObject.Find('unique'))", "true"},
      {"local o = Engine.SceneObject('x'); local c = o:AddComponent(Engine.Behaviour); return o:GetComponent('Behaviour') == c",
       "true"},
      {"return Engine.IsNull(nil)", "true"},
      // Host objects returned by reference are the objects themselves.
      {"local h = Test.Holder(); h:Inner().value = 5; return h.inner.value", "5"},
      {"local h = Test.Holder(); h.inner.label = 'in'; return h:InnerOf():Describe()", "in=0"},
      {"local h = Test.Holder(); return rawequal(h:Inner(), h.inner)", "true"},
      {"local i = Test.Holder():Inner(); collectgarbage(); collectgarbage(); i:Add(3); return i.value", "3"},
      // Overloads: exact count first, then the closest kinds, whatever the registration order.
      {"return Test.Forms.Kind(1)", "int"},
      {"return Test.Forms.Kind(1.5)", "float"},
      {"return Test.Forms.Kind(2.0)", "float"},
      {"return Test.Forms.Kind('1')", "text"},
      {"return Test.Forms.Count(1)", "exact"},
      {"return Test.Forms.Count(1, 2)", "defaulted"},
  };
  for (const auto& c : cases) EXPECT_EQ(Eval(c.code), c.want) << c.code;
}

TEST_F(Binding, ErrorsAreCleanLuaErrors) {
  struct Case {
    const char* code;
    const char* contains;
  };
  // A colon call passes the object as argument 1, so the first written argument is reported as #2.
  // 1e300 is a number but fits no int, which gives the odd looking "number expected, got number".
  const Case cases[] = {
      {"Test.Counter.Fails()", "host refused"},
      {"Test.Counter(1):Add('nope')", "bad argument #2 to 'Add' (number expected, got string)"},
      {"Test.Counter(1):Add(1e300)", "bad argument #2 to 'Add' (number expected, got number)"},
      {"Test.Counter.Pick({})", "no form of 'Pick'"},
      {"local o = Engine.SceneObject('x'); Engine.Object.DestroyImmediate(o); return o.name", "destroyed"},
      {"Test.Counter(1).nothing = 1", "no such field"},
      {"local o = Engine.SceneObject('x'); o:AddComponent('NoSuchType')", "class table or registered class name"},
  };
  for (const auto& c : cases) {
    std::string r = Eval(c.code);
    // Only a part of the message is looked for, as the returned text at least carries the "ERROR:
    // " mark in front of it.
    EXPECT_NE(r.find(c.contains), std::string::npos) << c.code << " gave " << r;
  }
  // The runtime is still usable.
  EXPECT_EQ(Eval("return 1 + 1"), "2");
}

// Metamethods that raise while arguments are converted: the call fails with a clean argument error,
// and no C++ argument is skipped by the error.
TEST_F(Binding, FailingMetamethodsDuringConversionDoNotUnwindCpp) {
  // Put in front of each case, this makes `bad` a local metatable whose __tostring and __index
  // both raise.
  const char* raise = "local bad = {__tostring = function() error('e') end, __index = function() error('idx') end} ";
  struct Case {
    const char* code;
    const char* contains;
  };
  // Lua functions share one metatable, so the first case changes it through `print` and removes it
  // again before returning. Called through pcall, Track has no name to report and shows as '?',
  // and with no object passed the table is argument #2. The table cases fail inside a conversion
  // in the same way.
  const Case cases[] = {
      {"debug.setmetatable(print, bad); local ok, m = pcall(Test.Counter.Track, nil, {f = print}); "
       "debug.setmetatable(print, nil); return m",
       "bad argument #2 to '?' (value whose __tostring works expected"},
      {"return select(2, pcall(Common.Utils.HTTPManager.EncodeParams, {{'x', setmetatable({}, bad)}}))",
       "__tostring works expected"},
      {"return select(2, pcall(Common.Utils.HTTPManager.EncodeParams, {y = setmetatable({}, bad)}))",
       "__tostring works expected"},
      {"local o = Engine.SceneObject('x'); return select(2, pcall(o.AddComponent, o, setmetatable({}, bad)))",
       "class table or registered class name expected"},
  };
  for (const auto& c : cases) {
    // Reset for each case, so a leak in one is not counted against the next.
    Tracked::live = 0;
    std::string r = Eval(std::string(raise) + c.code);
    EXPECT_NE(r.find(c.contains), std::string::npos) << c.code << " gave " << r;
    // An error that jumps out of the call past C++ frames would leave the count above zero.
    EXPECT_EQ(Tracked::live, 0) << c.code << ": an argument's destructor was skipped";
  }
  // Had the raising metatable stayed on functions, this tostring would fail.
  EXPECT_EQ(Eval("return tostring(print):sub(1, 9)"), "function:");
}

// JSON handed to scripts (ListFromJson, DictFromJson, replies, data assets) grows the Lua stack one
// table per level: deep values arrive whole up to the bound, deeper ones fail with a clear error.
TEST_F(Binding, DeepJsonArrivesWholeOrFailsCleanly) {
  const std::string nest =
      "local function nest(n) return string.rep('[', n) .. '7' .. string.rep(']', n) end "
      "local function depth(t) local d = 0; while type(t) == 'table' do t = t[1]; d = d + 1 end; return d .. ':' .. tostring(t) end "
      "local S = Common.Template.Serialization ";
  struct Case {
    const char* code;
    const char* want;
  };
  // The list itself is one level, so 199 nested arrays inside it make 200.
  const Case cases[] = {
      {"return depth(S.ListFromJson('{\"target\":[' .. nest(100) .. ']}'))", "101:7"},
      {"return depth(S.ListFromJson('{\"target\":[' .. nest(199) .. ']}'))", "200:7"},
      {"return depth(S.DictFromJson('{\"keys\":[\"k\"],\"values\":[' .. nest(100) .. ']}').k)", "100:7"},
      {"return select(2, pcall(S.ListFromJson, '{\"target\":[' .. nest(200) .. ']}'))", "JSON nested deeper than 200 levels"},
      {"return select(2, pcall(S.ListFromJson, '{\"target\":[' .. nest(100000) .. ']}'))", "JSON nested deeper than 200 levels"},
      {"return select(2, pcall(S.DictFromJson, '{\"keys\":[\"k\"],\"values\":[' .. nest(5000) .. ']}'))",
       "JSON nested deeper than 200 levels"},
  };
  for (const auto& c : cases) EXPECT_EQ(Eval(nest + c.code), c.want) << c.code;
  // A refused value leaves the caller's stack as it was.
  EXPECT_EQ(Eval(nest + "local a, b = 'x', 'y'; pcall(S.ListFromJson, '{\"target\":[' .. nest(300) .. ']}'); return a .. b"), "xy");
  EXPECT_EQ(lua_gettop(rt.state()), 0);
}

// A callback dropped by C++ stays referenced until the runtime's tick, and is released by it.
TEST_F(Binding, TickReleasesDroppedFunctionReferences) {
  // The table holds its value weakly and the local ends with the chunk, so the only thing that can
  // keep the function alive is the reference held for the C++ callback.
  EXPECT_EQ(Eval("held = setmetatable({}, {__mode = 'v'}); local f = function() end; held[1] = f; "
                 "Test.Counter.Later(f); return 'ok'"),
            "ok");
  // Destroys the C++ side of the callback; its Lua reference is only due for release now, which
  // the next check proves by finding the function after a full collection.
  Counter::pending = nullptr;
  EXPECT_EQ(Eval("collectgarbage(); collectgarbage(); return held[1] ~= nil"), "true") << "released before the tick";
  rt.Tick();
  EXPECT_EQ(Eval("collectgarbage(); collectgarbage(); return held[1] == nil"), "true") << "the tick released nothing";
}

TEST_F(Binding, DestroyedObjectsTestNullAndCallbacksReachScripts) {
  // Destroy takes effect at the end of a step, so the object is not yet null here. `obj` is a
  // global so that the later check still finds it.
  EXPECT_EQ(Eval("obj = Engine.SceneObject('gone'); Engine.Object.Destroy(obj); return Engine.IsNull(obj)"), "false");
  engine.Step();
  EXPECT_EQ(Eval("return Engine.IsNull(obj)"), "true");

  EXPECT_EQ(Eval("got = nil; Test.Counter.Later(function(n, s) got = s .. n end); return 'ok'"), "ok");
  // Calling an empty std::function throws, so the test stops here if the callback was not stored.
  ASSERT_TRUE(Counter::pending);
  Counter::pending(7, "seven");
  EXPECT_EQ(Eval("return got"), "seven7");
  // A callback that raises logs the host's error format and does not throw into C++.
  std::vector<std::string> errors;
  {
    hearth::test::LogCapture capture;
    Eval("Test.Counter.Later(function() error('cb failed') end); return 0");
    // The script error has to end in the log, since this call comes straight from C++ with no Lua
    // call around it to catch it.
    Counter::pending(0, "");
    errors = capture.Errors();
  }
  ASSERT_EQ(errors.size(), 1u);
  // rfind with position 0 matches only at the very start, so this checks a prefix.
  EXPECT_EQ(errors[0].rfind("Lua exception : ", 0), 0u) << errors[0];
  EXPECT_NE(errors[0].find("cb failed"), std::string::npos);
  EXPECT_NE(errors[0].find("\n stack traceback"), std::string::npos);
  // The callback sits in a static that outlives this fixture, so it is dropped while the runtime
  // still exists, and the tick then releases its reference.
  Counter::pending = nullptr;
  rt.Tick();
}

}  // namespace bindtest
