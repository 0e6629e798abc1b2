#pragma once
// The userdata behind every engine, host and value object a script holds.
#include <lua.hpp>

#include <memory>
#include <new>

#include "engine/core/object.h"
#include "engine/core/reflect.h"

namespace engine::lua {

// Marks metatables of boxes, so foreign userdata (sockets, patterns) is never mistaken for one.
inline const char kBoxMark = 0;
// Registry key of the identity cache: instance id or host pointer -> box (weak values).
inline const char kIdentityCache = 0;

// Lua aligns userdata to 8 bytes, so nothing in a box may need more.
struct Box {
  const reflect::ClassInfo* cls = nullptr;
  reflect::ClassKind kind = reflect::ClassKind::HostObject;
  void* ptr = nullptr;                    // host: object as its dynamic class; value: the storage below
  std::shared_ptr<void> owner;            // host: keeps the object alive
  std::shared_ptr<ObjectHandle> handle;   // engine object: weak handle
  void (*destroyValue)(void*) = nullptr;  // value: destructor of the stored value

  unsigned char* storage() { return reinterpret_cast<unsigned char*>(this + 1); }
  Object* object() const { return handle ? handle->object : nullptr; }
};

// The box at idx, or null when the value is not one of ours.
inline Box* ToBox(lua_State* L, int idx) {
  if (lua_type(L, idx) != LUA_TUSERDATA) return nullptr;
  if (!lua_getmetatable(L, idx)) return nullptr;
  const bool ours = lua_rawgetp(L, -1, &kBoxMark) != LUA_TNIL;
  lua_pop(L, 2);
  return ours ? static_cast<Box*>(lua_touserdata(L, idx)) : nullptr;
}

// Builds the metatable of a class the first time a value of it reaches a script (most registered
// classes never do in a run); false for a class whose values scripts cannot hold (a static class).
bool BuildClassMetatable(lua_State* L, const reflect::ClassInfo* cls);

// Pushes the metatable of a class, building it on first use; false if the class has none.
inline bool PushClassMetatable(lua_State* L, const reflect::ClassInfo* cls) {
  if (lua_rawgetp(L, LUA_REGISTRYINDEX, cls) == LUA_TTABLE) return true;
  lua_pop(L, 1);
  if (!BuildClassMetatable(L, cls)) return false;
  lua_rawgetp(L, LUA_REGISTRYINDEX, cls);
  return true;
}

// New box of a class with room for a value of valueSize bytes; leaves it on the stack.
Box* NewBox(lua_State* L, const reflect::ClassInfo* cls, size_t valueSize = 0);

// Pushes an engine object (nil for null), reusing the box a script already holds for it.
void PushEngineObject(lua_State* L, Object* object, const reflect::ClassInfo* staticClass);
// Pushes a host object (nil for null), reusing the box a script already holds for it.
void PushHostObject(lua_State* L, std::shared_ptr<void> owner, void* dynamicPtr, const reflect::ClassInfo* cls);

}  // namespace engine::lua
