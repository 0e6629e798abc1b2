/*
 * Ties a component to an instance of a script class through the Lua stack. BindAndAwake finds the
 * global class table, lets it create an instance, fetches that from luaComponentMap, sets the
 * owner and the configured numbers, and only then calls Awake, so the script can use both there.
 * The reflection methods and GetInst throw on failure; BindAndAwake and OnDistroy catch and log,
 * so script errors do not reach the engine. Each function has to leave the Lua stack as it found
 * it, except Call, whose results the caller pops.
 */
#include "host/script/lua_bridge.h"

#include <lua.hpp>
#include <stdexcept>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "host/script/lua_manager.h"

namespace Framework::Lua {
namespace {

lua_State* State() {
  if (Common::Utils::LuaManager::IsNull()) return nullptr;
  auto* env = Common::Utils::LuaManager::Instance()->LuaEnv();
  return env ? env->state() : nullptr;
}

// The text is copied before the pop, because Lua owns the characters and may free them once the
// value is off the stack. An error that is neither a string nor a number has no text and gets the
// fixed one.
std::runtime_error PopError(lua_State* L) {
  const char* msg = lua_tostring(L, -1);
  std::string text = msg ? msg : "(error object is not a string)";
  lua_pop(L, 1);
  return std::runtime_error(text);
}

}  // namespace

// Keeps its own reference to the value, so the caller may pop it from the stack afterwards.
LuaComponentReflection::LuaComponentReflection(lua_State* L, int index) : ref_(L, index) {}

// Works as table:name(args). The table's index is noted first, so each failure path can cut the
// stack back to just below it before throwing.
template <typename... A>
lua_State* LuaComponentReflection::Call(const char* name, int results, const A&... args) {
  lua_State* L = nullptr;
  if (!ref_.Push(L)) throw std::runtime_error("the script runtime is gone");
  const int table = lua_gettop(L);
  if (!lua_istable(L, table)) {
    lua_settop(L, table - 1);
    throw std::runtime_error(std::string("no such function ") + name);
  }
  lua_getfield(L, table, name);
  if (!lua_isfunction(L, -1)) {
    lua_settop(L, table - 1);
    throw std::runtime_error(std::string("no such function ") + name);
  }
  // The table goes first as self. For LinkValue("speed", 2.5) the pushed arguments are table,
  // "speed" and 2.5, which is the 1 + 2 given to lua_pcall.
  lua_pushvalue(L, table);
  (engine::lua::Value<std::decay_t<A>>::Push(L, args), ...);
  if (lua_pcall(L, 1 + static_cast<int>(sizeof...(A)), results, 0) != LUA_OK) {
    // lua_pcall has already replaced the function and its arguments with one error value. PopError
    // takes that, and the next line drops the table.
    auto err = PopError(L);
    lua_settop(L, table - 1);
    throw err;
  }
  // Takes the table out from under the results, so only those remain for the caller.
  lua_remove(L, table);
  return L;
}

std::string LuaComponentReflection::CreateInst(const std::string& className) {
  lua_State* L = Call("CreateInst", 1, className);
  size_t n = 0;
  const char* s = lua_tolstring(L, -1, &n);
  std::string name = s ? std::string(s, n) : std::string();
  // Remembers whether there was a string, since s must not be used after the pop. An empty name
  // passes; a result that is neither a string nor a number does not.
  const bool ok = s != nullptr;
  lua_pop(L, 1);
  if (!ok) throw std::runtime_error("CreateInst of " + className + " returned no instance name");
  return name;
}

void LuaComponentReflection::DestroyInst(const std::string& instName) { Call("DestroyInst", 0, instName); }
void LuaComponentReflection::LinkValue(const std::string& key, float value) { Call("LinkValue", 0, key, value); }

void LuaComponentReflection::SetOwner(engine::Component* owner) {
  lua_State* L = nullptr;
  if (!ref_.Push(L)) throw std::runtime_error("the script runtime is gone");
  engine::lua::Value<engine::Component*>::Push(L, owner);
  lua_setfield(L, -2, "owner");
  lua_pop(L, 1);
}

// Unlike SetOwner this does not throw when the runtime is gone: it gives null, as it does for an
// owner field that holds no component.
engine::Component* LuaComponentReflection::owner() {
  lua_State* L = nullptr;
  if (!ref_.Push(L)) return nullptr;
  lua_getfield(L, -1, "owner");
  engine::lua::ArgError e;
  engine::Component* c = engine::lua::Value<engine::Component*>::Is(L, -1) ? engine::lua::Value<engine::Component*>::Get(L, -1, e) : nullptr;
  lua_pop(L, 2);
  return c;
}

// Walks luaComponentMap[className][instName]. Each level leaves one more value on the stack, so
// the failure paths pop 1, 2 and 3 values in turn.
std::shared_ptr<LuaComponentReflection> LuaBridge::GetInst(const std::string& className, const std::string& instName) {
  lua_State* L = State();
  if (!L) throw std::runtime_error("there is no script runtime");
  lua_getglobal(L, "luaComponentMap");
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    throw std::runtime_error("luaComponentMap is not a table");
  }
  lua_getfield(L, -1, className.c_str());
  if (!lua_istable(L, -1)) {
    lua_pop(L, 2);
    throw std::runtime_error("luaComponentMap has no class " + className);
  }
  lua_getfield(L, -1, instName.c_str());
  if (!lua_istable(L, -1)) {
    lua_pop(L, 3);
    throw std::runtime_error("luaComponentMap." + className + " has no instance " + instName);
  }
  auto inst = std::make_shared<LuaComponentReflection>(L, -1);
  lua_pop(L, 3);
  return inst;
}

void LuaBridge::BindAndAwake() {
  try {
    // An instance that is already bound is kept, and only its Awake runs again.
    if (!_luaObj) {
      lua_State* L = State();
      if (!L) throw std::runtime_error("there is no script runtime");
      lua_getglobal(L, ScriptName.c_str());
      if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        throw std::runtime_error("no script class " + ScriptName);
      }
      LuaComponentReflection cls(L, -1);
      lua_pop(L, 1);
      const std::string name = cls.CreateInst(ScriptName);
      auto inst = GetInst(ScriptName, name);
      _instName = name;
      inst->SetOwner(this);
      for (const auto& kv : LuaKV) inst->LinkValue(kv.Key, kv.Value);
      // Assigned last, so an error in any step above leaves _luaObj null and OnDistroy then does
      // nothing. An error in Awake below is logged too, but the binding stays.
      _luaObj = std::move(inst);
    }
    _luaObj->Awake();
  } catch (const std::exception& e) {
    engine::Log::ErrorFormat("LuaBridge {0} on {1}: {2}", ScriptName, sceneObject() ? sceneObject()->name() : "?", e.what());
  }
}

void LuaBridge::OnDistroy() {
  if (!_luaObj) return;
  try {
    // The script's own cleanup comes first, while its instance still exists; DestroyInst then
    // removes it by name.
    _luaObj->OnDistroy();
    _luaObj->DestroyInst(_instName);
  } catch (const std::exception& e) {
    engine::Log::ErrorFormat("LuaBridge {0} on {1}: {2}", ScriptName, sceneObject() ? sceneObject()->name() : "?", e.what());
  }
  _instName.clear();
}

}  // namespace Framework::Lua
