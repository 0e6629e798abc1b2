/*
 * Wraps engine and host objects in Lua userdata and copies JSON values into and out of Lua. Both
 * object pushes take the same path: look in an identity table kept in the registry, return the box
 * found there, or else build one with NewBox and record it, so a script sees one userdata per
 * object while that box lives. The JSON half keeps no such state: each direction is a recursive
 * walk that builds a fresh copy.
 */
#include "engine/lua/box.h"

#include "engine/lua/value.h"

#include <stdexcept>
#include <string>

namespace engine::lua {

// The Box sits at the start of a block owned by Lua, followed by valueSize raw bytes that
// storage() points to and the caller has to fill. With a null cls, or a class that has no
// metatable, the userdata stays bare and ToBox returns null for it.
Box* NewBox(lua_State* L, const reflect::ClassInfo* cls, size_t valueSize) {
  void* mem = lua_newuserdata(L, sizeof(Box) + valueSize);
  auto* b = new (mem) Box();
  b->cls = cls;
  if (cls && PushClassMetatable(L, cls)) {
    lua_setmetatable(L, -2);
  }
  return b;
}

void PushEngineObject(lua_State* L, Object* object, const reflect::ClassInfo* staticClass) {
  if (!object) {
    lua_pushnil(L);
    return;
  }
  // This table must already be in the registry; unlike PushHostIdentityTable, nothing here creates
  // it.
  lua_rawgetp(L, LUA_REGISTRYINDEX, &kIdentityCache);
  const lua_Integer key = object->GetInstanceID();
  if (lua_rawgeti(L, -1, key) == LUA_TUSERDATA) {
    lua_remove(L, -2);
    return;
  }
  lua_pop(L, 1);
  // The object's own class wins; staticClass only steps in when the object reports none.
  const reflect::ClassInfo* cls = object->GetClass();
  if (!cls) cls = staticClass;
  Box* b = NewBox(L, cls);
  b->kind = reflect::ClassKind::EngineObject;
  b->handle = object->handle();
  b->ptr = object;
  // The stack is now cache, box, box copy, so -3 is the cache. Storing consumes the copy, and
  // removing the cache leaves just the box.
  lua_pushvalue(L, -1);
  lua_rawseti(L, -3, key);
  lua_remove(L, -2);
}

namespace {
const char kHostIdentity = 0;

// Pushes the weak table of the boxes of one class, keyed by address. Per class, because a member at
// offset 0 shares its address with the object that holds it.
void PushHostIdentityTable(lua_State* L, const reflect::ClassInfo* cls) {
  if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kHostIdentity) != LUA_TTABLE) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &kHostIdentity);
  }
  if (lua_rawgetp(L, -1, cls) != LUA_TTABLE) {
    lua_pop(L, 1);
    lua_newtable(L);
    // Only this inner table has weak values, so an entry does not keep its box alive. The outer
    // table holds the inner ones strongly.
    lua_createtable(L, 0, 1);
    lua_pushliteral(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_pushvalue(L, -1);
    lua_rawsetp(L, -3, cls);
  }
  lua_remove(L, -2);
}
}  // namespace

void PushHostObject(lua_State* L, std::shared_ptr<void> owner, void* dynamicPtr, const reflect::ClassInfo* cls) {
  PushHostIdentityTable(L, cls);
  if (lua_rawgetp(L, -1, dynamicPtr) == LUA_TUSERDATA) {
    lua_remove(L, -2);
    return;
  }
  lua_pop(L, 1);
  Box* b = NewBox(L, cls);
  b->kind = reflect::ClassKind::HostObject;
  // While the box holds this share the object stays alive, so its address cannot come to mean
  // another object.
  b->owner = std::move(owner);
  b->ptr = dynamicPtr;
  lua_pushvalue(L, -1);
  lua_rawsetp(L, -3, dynamicPtr);
  lua_remove(L, -2);
}

namespace {
// One open table per nesting level sits on the Lua stack while its members are pushed, so each level
// makes room for itself first; the depth bound keeps the C++ recursion and that stack small.
void PushJson(lua_State* L, const nlohmann::json& v, int depth) {
  const bool container = v.is_array() || v.is_object();
  if (container) {
    if (depth >= kJsonDepthLimit) {
      throw std::length_error(JsonTooDeepMessage(kJsonDepthLimit));
    }
    // Three slots cover the worst case at one level: the open table, a key and a scalar value.
    if (!lua_checkstack(L, 3)) throw std::length_error("no Lua stack left for a JSON value");
  }
  switch (v.type()) {
    case nlohmann::json::value_t::null:
    // Storing nil in a table leaves no entry, so {"a":null} arrives as an empty table and
    // [1,null,3] has nothing at index 2.
    case nlohmann::json::value_t::discarded: lua_pushnil(L); break;
    case nlohmann::json::value_t::boolean: lua_pushboolean(L, v.get<bool>()); break;
    case nlohmann::json::value_t::number_integer: lua_pushinteger(L, v.get<long long>()); break;
    case nlohmann::json::value_t::number_unsigned: lua_pushinteger(L, static_cast<lua_Integer>(v.get<unsigned long long>())); break;
    case nlohmann::json::value_t::number_float: lua_pushnumber(L, v.get<double>()); break;
    case nlohmann::json::value_t::string: {
      const auto& s = v.get_ref<const std::string&>();
      lua_pushlstring(L, s.data(), s.size());
      break;
    }
    case nlohmann::json::value_t::binary: {
      const auto& b = v.get_binary();
      lua_pushlstring(L, reinterpret_cast<const char*>(b.data()), b.size());
      break;
    }
    case nlohmann::json::value_t::array: {
      lua_createtable(L, static_cast<int>(v.size()), 0);
      lua_Integer k = 1;
      for (const auto& item : v) {
        PushJson(L, item, depth + 1);
        lua_rawseti(L, -2, k++);
      }
      break;
    }
    case nlohmann::json::value_t::object: {
      lua_createtable(L, 0, static_cast<int>(v.size()));
      for (auto it = v.begin(); it != v.end(); ++it) {
        lua_pushlstring(L, it.key().data(), it.key().size());
        PushJson(L, it.value(), depth + 1);
        lua_rawset(L, -3);
      }
      break;
    }
  }
}
}  // namespace

void Value<nlohmann::json>::Push(lua_State* L, const nlohmann::json& v) {
  const int top = lua_gettop(L);
  try {
    PushJson(L, v, 0);
  } catch (...) {
    lua_settop(L, top);  // a refused value leaves nothing half-built behind
    throw;
  }
}

namespace {
nlohmann::json ToJson(lua_State* L, int i, ArgError& e, int depth) {
  // The root has depth 0, and the test comes before the type switch, so even a scalar at depth 65
  // is refused. This is also what ends the walk of a table that contains itself.
  if (depth > 64) {
    e.Fail("table without cycles");
    return nullptr;
  }
  switch (lua_type(L, i)) {
    case LUA_TNONE:
    case LUA_TNIL: return nullptr;
    case LUA_TBOOLEAN: return static_cast<bool>(lua_toboolean(L, i));
    case LUA_TNUMBER:
      // The number's subtype is kept: 3 becomes a JSON integer, 3.0 a float.
      if (lua_isinteger(L, i)) return static_cast<long long>(lua_tointeger(L, i));
      return lua_tonumber(L, i);
    case LUA_TSTRING: {
      size_t n = 0;
      const char* s = lua_tolstring(L, i, &n);
      return std::string(s, n);
    }
    case LUA_TTABLE: {
      // The pushes below would shift a relative index such as -1 away from the table.
      i = lua_absindex(L, i);
      size_t n = lua_rawlen(L, i);
      bool sequence = true;
      size_t count = 0;
      lua_pushnil(L);
      while (lua_next(L, i)) {
        ++count;
        if (!lua_isinteger(L, -2)) sequence = false;
        lua_pop(L, 1);
      }
      // {10,20,30} has 3 integer keys and raw length 3, so it becomes an array; {10,20,x=5} counts
      // 3 against length 2 and becomes an object, as does an empty table.
      if (sequence && count == n && n > 0) {
        nlohmann::json arr = nlohmann::json::array();
        for (size_t k = 1; k <= n; ++k) {
          lua_rawgeti(L, i, static_cast<lua_Integer>(k));
          arr.push_back(ToJson(L, -1, e, depth + 1));
          lua_pop(L, 1);
        }
        return arr;
      }
      nlohmann::json obj = nlohmann::json::object();
      lua_pushnil(L);
      while (lua_next(L, i)) {
        // lua_tostring turns a number into a string in place, which would confuse lua_next, so it
        // works on a copy of the key.
        lua_pushvalue(L, -2);
        std::string key = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        obj[key] = ToJson(L, -1, e, depth + 1);
        lua_pop(L, 1);
      }
      return obj;
    }
    default: {
      // Objects and functions have no JSON form; their text stands in for them.
      std::string text;
      if (!TextOf(L, i, text)) e.Fail("value whose __tostring works");
      return text;
    }
  }
}
}  // namespace

nlohmann::json Value<nlohmann::json>::Get(lua_State* L, int i, ArgError& e) { return ToJson(L, i, e, 0); }

}  // namespace engine::lua
