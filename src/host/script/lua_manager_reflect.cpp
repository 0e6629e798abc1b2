// Script registration of the script host.
#include "engine/lua/bind.h"
#include "host/script/lua_manager.h"

namespace Common::Utils {

// obj:SetDispathcLuaEventFunc(fn): the dispatcher (nil forgets it).
int SetDispatcherFromScript(lua_State* L) {
  auto* box = engine::lua::ToBox(L, 1);
  auto* manager = box ? dynamic_cast<LuaManager*>(box->object()) : nullptr;
  if (!manager)
    return luaL_error(L, "bad self for SetDispathcLuaEventFunc (Common.Utils.LuaManager expected)");
  // Nil or a missing argument passes; anything else that is not a function raises a Lua error
  // before the current dispatcher is touched.
  if (!lua_isnoneornil(L, 2)) luaL_checktype(L, 2, LUA_TFUNCTION);
  manager->SetDispathcLuaEventFunc(L, 2);
  return 0;
}

// obj:DispathcLuaEvent(...): the values to the dispatcher; its error reaches this caller.
int DispatchFromScript(lua_State* L) {
  auto* box = engine::lua::ToBox(L, 1);
  auto* manager = box ? dynamic_cast<LuaManager*>(box->object()) : nullptr;
  if (!manager) return luaL_error(L, "bad self for DispathcLuaEvent (Common.Utils.LuaManager expected)");
  // Self at index 1 is not an event value: for manager:DispathcLuaEvent("Login", 7) the top is 3
  // and nargs is 2.
  const int nargs = lua_gettop(L) - 1;
  // The type is tested first because lua_tostring turns a number into a string in place, which
  // would change the value the dispatcher receives.
  if (nargs > 0 && LuaManager::links().eventSeen && lua_type(L, 2) == LUA_TSTRING)
    LuaManager::links().eventSeen(lua_tostring(L, 2));
  if (!manager->PushDispatcherOnto(L)) return 0;
  // Moves the dispatcher from the top to just below the values, the order lua_pcall needs.
  lua_insert(L, 2);
  const int status = lua_pcall(L, nargs, 0, 0);
  // Depth and pending disposal are settled before the status is looked at, since lua_error does
  // not return; a skipped decrement would keep the depth above zero and hold back later disposals.
  if (--manager->entryDepth_ == 0 && manager->disposePending_) manager->DisposeNow();
  if (status != LUA_OK) return lua_error(L);
  return 0;
}

namespace {

LuaManager* ManagerInstance() { return LuaManager::Instance(); }
bool ManagerIsNull() { return LuaManager::IsNull(); }
bool PreLoadMode() { return LuaManager::m_isPreLoadMode; }
int Total(LuaManager& m) { return m.m_total; }
int Current(LuaManager& m) { return m.m_current; }
int Failed(LuaManager& m) { return m.m_failed; }
bool InitCompleted(LuaManager& m) { return m.bInitCompleted; }
// Copies the text out of the pointer CustomLoader returns; a module without cached text gives an
// empty optional, not an error.
std::optional<std::string> Loader(LuaManager& m, std::string name) {
  const std::string* bytes = m.CustomLoader(name);
  return bytes ? std::optional<std::string>(*bytes) : std::nullopt;
}
void ReloadModule(LuaManager& m, std::string key) { m.ReloadModule(key); }
void SafeDoString(LuaManager& m, std::string text) { m.SafeDoString(text); }
void UnloadModule(LuaManager& m, std::string name) { m.UnloadModule(name); }
bool VerifyLuaMD5(LuaManager& m, std::string path) { return m.VerifyLuaMD5(path); }

// Puts a plain Lua C function straight into the member list; fn works on the Lua stack and must
// check self and arguments itself.
void AddRaw(engine::reflect::ClassInfo& info, const char* name, engine::reflect::LuaFunction fn,
            engine::reflect::Signature signature) {
  info.members.push_back({name, engine::reflect::MemberKind::Method, fn, {std::move(signature)}});
}

}  // namespace

// Dispose is bound to DisposeFromScript because the request comes from inside the runtime that
// would be destroyed. The two dispatcher methods go in raw: one takes a function or nil, hence the
// optional type, the other any number of values.
HEARTH_REGISTER {
  using engine::reflect::Signature;
  using engine::reflect::TypeRef;
  auto builder = engine::lua::ClassBuilder<LuaManager>("Common.Utils.LuaManager");
  builder.base<engine::Behaviour>()
      .staticProperty<&ManagerInstance>("Instance")
      .staticProperty<&ManagerIsNull>("IsNull")
      .staticProperty<&PreLoadMode>("m_isPreLoadMode")
      .staticMethod<&LuaManager::InjectPause>("InjectPause")
      .property<&InitCompleted>("bInitCompleted")
      .property<&Total>("m_total")
      .property<&Current>("m_current")
      .property<&Failed>("m_failed")
      .method<&LuaManager::RestartLua>("RestartLua")
      .method<&LuaManager::RestartPrelayoutLua>("RestartPrelayoutLua")
      .method<&SafeDoString>("SafeDoString")
      .method<&ReloadModule>("ReloadModule")
      .method<&UnloadModule>("UnloadModule")
      .method<&LuaManager::LoadMain>("LoadMain")
      .method<&LuaManager::ReloadMain>("ReloadMain")
      .method<&LuaManager::ReStartGame>("ReStartGame")
      .method<&LuaManager::DisposeFromScript>("Dispose")
      .method<&VerifyLuaMD5>("VerifyLuaMD5")
      .method<&Loader>("CustomLoader");
  TypeRef function;
  function.kind = TypeRef::Kind::Function;
  function.optional = true;
  AddRaw(builder.info(), "SetDispathcLuaEventFunc", &SetDispatcherFromScript, Signature{{function}, {}});
  Signature anyValues;
  anyValues.variadic = true;
  AddRaw(builder.info(), "DispathcLuaEvent", &DispatchFromScript, anyValues);
}

}  // namespace Common::Utils
