// Script registration of the script bridges, pointer helpers and localised texts.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>
#include <vector>

#include "engine/core/log.h"
#include "engine/lua/bind.h"
#include "host/script/event_trigger_listener.h"
#include "host/script/lua_bridge.h"
#include "host/script/pointer_helpers.h"
#include "host/script/reflection_helper.h"

namespace Common::Utils {
namespace {

// The cast accepts whatever integer the script passes; an unsupported kind stores no handler, yet
// the event id still comes back.
std::string ScriptSetEventHandle(EventTriggerListener& l, int kind) {
  return l.SetEventHandle(static_cast<engine::EventTriggerType>(kind));
}
// PassEvent takes its data by reference, so a null pointer from the script has to be dropped here.
void ScriptPassEvent(std::shared_ptr<engine::PointerEventData> data, int kind) {
  if (data) EventTriggerListener::PassEvent(*data, static_cast<engine::EventTriggerType>(kind));
}
bool IsNullObject(engine::Object* o) { return EngineObjectExtend::IsNull(o); }
int PassDepth(PassEventHander& p) { return p.depth; }
void SetPassDepth(PassEventHander& p, int d) { p.depth = d; }
bool PassIsUI(PassEventHander& p) { return p.isUI; }
void SetPassIsUI(PassEventHander& p, bool on) { p.isUI = on; }
std::string BridgeScriptName(Framework::Lua::LuaBridge& b) { return b.ScriptName; }
void SetBridgeScriptName(Framework::Lua::LuaBridge& b, std::string n) { b.ScriptName = std::move(n); }

using Framework::Lua::LuaBridge;
using Framework::Lua::LuaKeyValue;

// Each entry is copied into its own shared object. Editing a returned entry therefore leaves the
// component as it was until the list is assigned back through SetBridgeValues.
std::vector<std::shared_ptr<LuaKeyValue>> BridgeValues(LuaBridge& b) {
  std::vector<std::shared_ptr<LuaKeyValue>> out;
  for (const auto& kv : b.LuaKV) out.push_back(std::make_shared<LuaKeyValue>(kv));
  return out;
}
// Replaces the whole list with copies: null elements are dropped, and an empty list clears the
// values.
void SetBridgeValues(LuaBridge& b, std::vector<std::shared_ptr<LuaKeyValue>> values) {
  b.LuaKV.clear();
  for (const auto& kv : values)
    if (kv) b.LuaKV.push_back(*kv);
}
// Templates: "LuaKV": [{"Key": "speed", "Value": 2.5}, ...]; an entry that is not one is skipped, logged.
void BridgeValuesFromJson(void* obj, const nlohmann::json& j) {
  auto& bridge = *static_cast<LuaBridge*>(obj);
  // Cleared before the type check, so a value that is not a list leaves the bridge with no entries
  // instead of its earlier ones.
  bridge.LuaKV.clear();
  if (!j.is_array()) {
    engine::Log::Error("LuaBridge: LuaKV must be a list of {\"Key\", \"Value\"} entries");
    return;
  }
  for (const auto& e : j) {
    // The order matters: indexing a const JSON object with a missing key is undefined, so each
    // contains test guards the read after it. A Value of 3 passes and is stored as 3.0, while "3"
    // is a string and the entry is skipped.
    if (!e.is_object() || !e.contains("Key") || !e["Key"].is_string() || !e.contains("Value") || !e["Value"].is_number()) {
      engine::Log::ErrorFormat("LuaBridge: LuaKV entry {0} is not a key and a number", e.dump());
      continue;
    }
    bridge.LuaKV.push_back({e["Key"].get<std::string>(), e["Value"].get<float>()});
  }
}
// Entries whose object no longer resolves are left out, so the result can be shorter than the
// stored filter.
std::vector<engine::SceneObject*> PassFilter(PassEventHander& p) {
  std::vector<engine::SceneObject*> out;
  for (const auto& f : p.filter)
    if (auto* go = f.get()) out.push_back(go);
  return out;
}
void SetPassFilter(PassEventHander& p, std::vector<engine::SceneObject*> list) {
  p.filter.clear();
  for (auto* go : list) p.filter.emplace_back(go);
}

// ReflectionHelper.CreateInstance(nameSpace, className[, assemblyName], args): args a list or nil.
int ScriptCreateInstance(lua_State* L) {
  // Every check that can raise comes before any C++ object with a destructor.
  const char* ns = luaL_checkstring(L, 1);
  const char* cls = luaL_checkstring(L, 2);
  // The third argument may be the assembly or the argument list. ("A", "B", {1, 2}) has three
  // values and no string third, so the default assembly is used and the list is read at 3; ("A",
  // "B", "X", {1}) takes "X" and reads the list at 4.
  const bool withAssembly = lua_gettop(L) >= 4 || lua_type(L, 3) == LUA_TSTRING;
  const char* assembly = withAssembly ? luaL_checkstring(L, 3) : ReflectionHelper::kAssemblyName;
  const int argsAt = withAssembly ? 4 : 3;
  // Nil, an absent argument or anything but a table means a constructor call without arguments.
  const int count = lua_type(L, argsAt) == LUA_TTABLE ? static_cast<int>(lua_rawlen(L, argsAt)) : 0;
  luaL_checkstack(L, count + 4, "too many constructor arguments");
  // An absolute index, taken before the pushes. With three values on the stack and a list of two,
  // the constructor arguments land at 4 and 5.
  const int first = lua_gettop(L) + 1;
  for (int i = 1; i <= count; ++i) lua_rawgeti(L, argsAt, i);
  // Builds a name such as "A.B,X" from namespace, class and assembly. A failed construction pushes
  // nil, so the script gets exactly one result either way.
  if (!ReflectionHelper::Construct(L, std::string(ns) + "." + cls + "," + assembly, first, count)) lua_pushnil(L);
  return 1;
}
// ReflectionHelper.GetObjectValue(obj, field): the property's value, or nil.
int ScriptGetObjectValue(lua_State* L) {
  const char* field = luaL_checkstring(L, 2);
  if (!ReflectionHelper::ReadProperty(L, 1, field)) lua_pushnil(L);
  return 1;
}
// ReflectionHelper.GetCurrentClassName(): the script module of the caller of the calling function.
int ScriptGetCurrentClassName(lua_State* L) {
  lua_Debug ar;
  // Level 0 is this C function, 1 the script function calling it and 2 that function's caller. A
  // leading '@' marks a chunk named after a file; a shallower stack, a C function or a chunk
  // loaded from plain text gives nil.
  if (!lua_getstack(L, 2, &ar) || !lua_getinfo(L, "S", &ar) || ar.source[0] != '@') {
    lua_pushnil(L);
    return 1;
  }
  const std::string source = ar.source + 1;
  // With no separator, npos + 1 wraps to 0 and the whole text is kept. "@ui/panel.main.lua"
  // becomes "panel.main.lua" here and "panel.main" below, as only the last extension is cut.
  const std::string file = source.substr(source.find_last_of("/\\") + 1);
  lua_pushstring(L, file.substr(0, file.rfind('.')).c_str());
  return 1;
}


}  // namespace

// LuaKV is registered twice: as a property for scripts, and as a field whose functions fill it
// from template JSON and copy it between bridges. The ReflectionHelper functions work on the raw
// Lua stack, so they are added to the member list directly.
HEARTH_REGISTER {
  using engine::lua::ClassBuilder;
  ClassBuilder<EventTriggerListener>("Common.Utils.EventTriggerListener")
      .base<engine::EventTrigger>()
      .staticMethod<&EventTriggerListener::Get>("Get")
      .method<&ScriptSetEventHandle>("SetEventHandle")
      .staticMethod<&ScriptPassEvent>("PassEvent")
      .property<&EventTriggerListener::OnDraging>("OnDraging");
  ClassBuilder<EventTriggerEmptyListener>("Common.Utils.EventTriggerEmptyListener")
      .base<engine::Behaviour>()
      .method<&EventTriggerEmptyListener::RegisterEvent>("RegisterEvent")
      .method<&EventTriggerEmptyListener::RegisterClickEvent>("RegisterClickEvent")
      .method<&EventTriggerEmptyListener::CheckGuiRaycastObjects>("CheckGuiRaycastObjects");
  ClassBuilder<PassEventHander>("Common.Utils.PassEventHander")
      .base<engine::Behaviour>()
      .property<&PassDepth, &SetPassDepth>("depth")
      .property<&PassIsUI, &SetPassIsUI>("isUI")
      .property<&PassFilter, &SetPassFilter>("filter");
  ClassBuilder<EngineObjectExtend>("Common.Utils.EngineObjectExtend").staticMethod<&IsNullObject>("IsNull");
  ClassBuilder<Common::UI::EmptyRaycast>("Common.UI.EmptyRaycast").base<engine::EmptyGraphic>();
  ClassBuilder<LuaKeyValue>("Framework.Lua.LuaKeyValue")
      .constructor<&engine::lua::ConstructShared<LuaKeyValue>, &engine::lua::ConstructShared<LuaKeyValue, std::string, float>>()
      .field<&LuaKeyValue::Key>("Key")
      .field<&LuaKeyValue::Value>("Value");
  auto bridge = ClassBuilder<LuaBridge>("Framework.Lua.LuaBridge");
  bridge.base<engine::Behaviour>()
      .property<&BridgeScriptName, &SetBridgeScriptName>("ScriptName")
      .property<&BridgeValues, &SetBridgeValues>("LuaKV")
      .method<&LuaBridge::OnDistroy>("OnDistroy");
  bridge.info().fields.push_back({"LuaKV", &BridgeValuesFromJson, [](void* to, const void* from) {
                                    // Copies the entries by value, so changing one bridge's list
                                    // later does not affect the other.
                                    static_cast<LuaBridge*>(to)->LuaKV = static_cast<const LuaBridge*>(from)->LuaKV;
                                  }});
  auto reflection = ClassBuilder<ReflectionHelper>("Common.Utils.ReflectionHelper");
  reflection.info().members.push_back({"CreateInstance", engine::reflect::MemberKind::StaticMethod, &ScriptCreateInstance, {}});
  reflection.info().members.push_back({"GetObjectValue", engine::reflect::MemberKind::StaticMethod, &ScriptGetObjectValue, {}});
  reflection.info().members.push_back(
      {"GetCurrentClassName", engine::reflect::MemberKind::StaticMethod, &ScriptGetCurrentClassName, {}});
}

}  // namespace Common::Utils
