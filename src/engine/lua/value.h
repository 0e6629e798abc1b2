#pragma once
// Conversions between C++ values and Lua values, as the script naming contract defines them:
// nil for none, integers for whole numbers, strings for text and bytes, new 1-based sequences for
// lists, tables keyed by their keys for maps, functions for callbacks, boxes for objects.
// Getters never raise a Lua error: they report a mismatch through ArgError, so callers can leave
// their C++ frame before the error is raised.
#include <lua.hpp>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/core/json_depth.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/lua/box.h"

namespace engine::lua {

struct ArgError {
  bool failed = false;
  bool destroyed = false;  // an engine object argument was destroyed
  // Not owned: the text has to outlive the error report, so callers pass literals or a registered
  // class's fullName.
  const char* expected = nullptr;
  void Fail(const char* what) {
    if (!failed) {
      failed = true;
      expected = what;
    }
  }
};

// Marks a C++ type as copied by value into scripts (vectors, colours, rectangles).
template <typename T>
struct IsValueType : std::false_type {};
#define HEARTH_LUA_VALUE_TYPE(T) \
  template <>                   \
  struct engine::lua::IsValueType<T> : std::true_type {}
#define HEARTH_LUA_VALUE_TYPE_IN(T) \
  template <>                      \
  struct IsValueType<::engine::T> : std::true_type {}

// The engine's math types are values in scripts: arithmetic copies, assignment copies.
}  // namespace engine::lua
namespace engine {
struct Vector2;
struct Vector3;
struct Vector4;
struct Vector2Int;
struct Vector3Int;
struct Quaternion;
struct Matrix4x4;
struct Color;
struct Color32;
struct Rect;
struct Bounds;
}  // namespace engine
namespace engine::lua {
// These must come before the first use of ValueType on the same types, since a template cannot be
// specialized after it has been instantiated. The forward declarations above are enough for that.
HEARTH_LUA_VALUE_TYPE_IN(Vector2);
HEARTH_LUA_VALUE_TYPE_IN(Vector3);
HEARTH_LUA_VALUE_TYPE_IN(Vector4);
HEARTH_LUA_VALUE_TYPE_IN(Vector2Int);
HEARTH_LUA_VALUE_TYPE_IN(Vector3Int);
HEARTH_LUA_VALUE_TYPE_IN(Quaternion);
HEARTH_LUA_VALUE_TYPE_IN(Matrix4x4);
HEARTH_LUA_VALUE_TYPE_IN(Color);
HEARTH_LUA_VALUE_TYPE_IN(Color32);
HEARTH_LUA_VALUE_TYPE_IN(Rect);
HEARTH_LUA_VALUE_TYPE_IN(Bounds);

template <typename T>
concept EngineObjectType = std::is_base_of_v<Object, T>;
template <typename T>
concept ValueType = IsValueType<T>::value;

// Left undefined so that Convertible can detect an unsupported type. A specialization may leave
// out a direction: the byte span has no Push and the tuple has no Get.
template <typename T, typename Enable = void>
struct Value;  // Push(L, v), Is(L, idx), Get(L, idx, err)

template <typename T>
concept Convertible = requires { Value<std::remove_cvref_t<T>>::Get; };

// Registered classes held through shared_ptr: neither engine objects, value types, nor plain values.
template <typename T>
concept HostType = std::is_class_v<T> && !EngineObjectType<T> && !ValueType<T> && !Convertible<T>;

template <typename T>
const reflect::ClassInfo* ClassOf() {
  static const reflect::ClassInfo* cached = nullptr;
  // A null result is not kept, so a lookup made before the class is registered is repeated on the
  // next call.
  if (!cached) cached = reflect::Registry::Instance().Of<T>();
  return cached;
}

// A function reference held by C++; released on the runtime's next tick, never from a destructor.
class FunctionRef {
 public:
  FunctionRef(lua_State* L, int idx);
  ~FunctionRef();
  FunctionRef(const FunctionRef&) = delete;
  FunctionRef& operator=(const FunctionRef&) = delete;
  // Pushes the function; false (nothing pushed) if the runtime is gone.
  bool Push(lua_State*& L) const;
  lua_State* state() const;

 private:
  int ref_ = LUA_NOREF;
  // Shared ownership of the link, not of the runtime, lets a reference outlive the runtime and
  // find out from the link that it has closed.
  std::shared_ptr<struct RuntimeLink> link_;
};

// Calls the function on top of the stack (below its nargs arguments) in protected mode and logs an
// escaping error in the host's Lua error format. Returns false if the call failed.
bool ProtectedCall(lua_State* L, int nargs, int nresults);

// Reads that never raise, so they may run inside value conversion with C++ locals alive.
// TextOf: the value's text as tostring gives it; a failing __tostring returns false.
bool TextOf(lua_State* L, int i, std::string& out);
// Pushes t[key] of the table at i without metamethods and returns its type.
int RawField(lua_State* L, int i, const char* key);

// ---------------------------------------------------------------- plain values

template <>
struct Value<bool> {
  static void Push(lua_State* L, bool v) { lua_pushboolean(L, v); }
  static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TBOOLEAN; }
  // nil and a missing argument read as false without an error; other non-booleans fail, even
  // though lua_toboolean would call them true.
  static bool Get(lua_State* L, int i, ArgError& e) {
    int t = lua_type(L, i);
    if (t != LUA_TBOOLEAN && t != LUA_TNIL && t != LUA_TNONE) e.Fail("boolean");
    return lua_toboolean(L, i);
  }
};

template <typename T>
struct Value<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static void Push(lua_State* L, T v) { lua_pushinteger(L, static_cast<lua_Integer>(v)); }
  // Stricter than Get: 3.0 passes, but 3.5 and the string "3" do not, although Get reads both as
  // 3.
  static bool Is(lua_State* L, int i) {
    if (lua_isinteger(L, i)) return true;
    if (lua_type(L, i) != LUA_TNUMBER) return false;
    lua_Number n = lua_tonumber(L, i);
    return std::floor(n) == n;
  }
  static T Get(lua_State* L, int i, ArgError& e) {
    int isnum = 0;
    // Takes integers, floats with a whole value and strings that spell one. What is left for the
    // branch below is a float such as 3.7, which becomes 3, or -3.7, which becomes -3; NaN and the
    // infinities fail. The upper bound there is exclusive because 2^63 itself does not fit.
    lua_Integer v = lua_tointegerx(L, i, &isnum);
    if (isnum) return static_cast<T>(v);
    if (lua_type(L, i) == LUA_TNUMBER) {
      lua_Number n = lua_tonumber(L, i);
      // Truncated, as the host does; beyond the integer range the conversion would be undefined.
      if (std::isfinite(n) && n >= -0x1p63 && n < 0x1p63) return static_cast<T>(static_cast<long long>(n));
    }
    e.Fail("number");
    return T{};
  }
};

template <typename T>
struct Value<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static void Push(lua_State* L, T v) { lua_pushnumber(L, static_cast<lua_Number>(v)); }
  static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TNUMBER; }
  static T Get(lua_State* L, int i, ArgError& e) {
    int isnum = 0;
    lua_Number v = lua_tonumberx(L, i, &isnum);
    if (!isnum) e.Fail("number");
    return static_cast<T>(v);
  }
};

template <typename T>
struct Value<T, std::enable_if_t<std::is_enum_v<T>>> {
  static void Push(lua_State* L, T v) { lua_pushinteger(L, static_cast<lua_Integer>(v)); }
  static bool Is(lua_State* L, int i) { return lua_isinteger(L, i); }
  // Unlike the integral Get, a fraction fails here: 2.0 reads as 2, but 2.5 is an error, not a
  // truncation.
  static T Get(lua_State* L, int i, ArgError& e) {
    int isnum = 0;
    lua_Integer v = lua_tointegerx(L, i, &isnum);
    if (!isnum) e.Fail("integer");
    return static_cast<T>(v);
  }
};

// A view of a Lua string argument (numbers are taken as their text); valid while the argument is on
// the stack, which is the call's duration.
template <>
struct Value<std::string_view> {
  static void Push(lua_State* L, std::string_view v) { lua_pushlstring(L, v.data(), v.size()); }
  static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TSTRING; }
  static std::string_view Get(lua_State* L, int i, ArgError& e) {
    int t = lua_type(L, i);
    if (t != LUA_TSTRING && t != LUA_TNUMBER) {
      e.Fail("string");
      return {};
    }
    size_t n = 0;
    const char* s = lua_tolstring(L, i, &n);
    return std::string_view(s, n);
  }
};

template <>
struct Value<std::string> {
  static void Push(lua_State* L, const std::string& v) { lua_pushlstring(L, v.data(), v.size()); }
  static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TSTRING; }
  static std::string Get(lua_State* L, int i, ArgError& e) { return std::string(Value<std::string_view>::Get(L, i, e)); }
};

template <>
struct Value<const char*> {
  static void Push(lua_State* L, const char* v) {
    if (v) lua_pushstring(L, v);
    else lua_pushnil(L);
  }
  static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TSTRING; }
  static const char* Get(lua_State* L, int i, ArgError& e) {
    // nil becomes a null pointer, mirroring Push; the std::string form reports it as an error
    // instead.
    if (lua_isnoneornil(L, i)) return nullptr;
    if (!lua_isstring(L, i)) e.Fail("string");
    return lua_tostring(L, i);
  }
};

// Bytes are Lua strings.
template <>
struct Value<std::vector<uint8_t>> {
  static void Push(lua_State* L, const std::vector<uint8_t>& v) {
    lua_pushlstring(L, reinterpret_cast<const char*>(v.data()), v.size());
  }
  static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TSTRING; }
  static std::vector<uint8_t> Get(lua_State* L, int i, ArgError& e) {
    if (lua_type(L, i) != LUA_TSTRING) {
      e.Fail("string (bytes)");
      return {};
    }
    size_t n = 0;
    const char* s = lua_tolstring(L, i, &n);
    return std::vector<uint8_t>(s, s + n);
  }
};

// A view of a Lua string's bytes, valid while the argument is on the stack.
template <>
struct Value<std::span<const uint8_t>> {
  static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TSTRING; }
  static std::span<const uint8_t> Get(lua_State* L, int i, ArgError& e) {
    if (lua_type(L, i) != LUA_TSTRING) {
      e.Fail("string (bytes)");
      return {};
    }
    size_t n = 0;
    const char* s = lua_tolstring(L, i, &n);
    return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(s), n);
  }
};

template <typename T>
struct Value<std::optional<T>> {
  static void Push(lua_State* L, const std::optional<T>& v) {
    if (v) Value<T>::Push(L, *v);
    else lua_pushnil(L);
  }
  static bool Is(lua_State* L, int i) { return lua_isnoneornil(L, i) || Value<T>::Is(L, i); }
  static std::optional<T> Get(lua_State* L, int i, ArgError& e) {
    if (lua_isnoneornil(L, i)) return std::nullopt;
    return Value<T>::Get(L, i, e);
  }
};

template <typename T>
  requires(!std::is_same_v<T, uint8_t>)
struct Value<std::vector<T>> {
  static void Push(lua_State* L, const std::vector<T>& v) {
    lua_createtable(L, static_cast<int>(v.size()), 0);
    for (size_t k = 0; k < v.size(); ++k) {
      Value<T>::Push(L, v[k]);
      lua_rawseti(L, -2, static_cast<lua_Integer>(k + 1));
    }
  }
  static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TTABLE; }
  static std::vector<T> Get(lua_State* L, int i, ArgError& e) {
    std::vector<T> out;
    if (lua_isnoneornil(L, i)) return out;
    if (lua_type(L, i) != LUA_TTABLE) {
      e.Fail("table");
      return out;
    }
    // A relative index would shift once elements are pushed: -1 would then name the element, not
    // the table.
    i = lua_absindex(L, i);
    lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, i));
    out.reserve(static_cast<size_t>(n));
    // Stops after the first bad element, whose placeholder is already in the list; the pop has run
    // by then, so the stack is level.
    for (lua_Integer k = 1; k <= n && !e.failed; ++k) {
      lua_rawgeti(L, i, k);
      out.push_back(Value<T>::Get(L, -1, e));
      lua_pop(L, 1);
    }
    return out;
  }
};

template <typename Map>
struct MapValue {
  using K = typename Map::key_type;
  using V = typename Map::mapped_type;
  static void Push(lua_State* L, const Map& m) {
    lua_createtable(L, 0, static_cast<int>(m.size()));
    for (const auto& [k, v] : m) {
      Value<K>::Push(L, k);
      Value<V>::Push(L, v);
      // Storing nil removes a key, so an entry whose value pushes nil, such as a null pointer,
      // does not appear in the table.
      lua_rawset(L, -3);
    }
  }
  static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TTABLE; }
  static Map Get(lua_State* L, int i, ArgError& e) {
    Map out;
    if (lua_isnoneornil(L, i)) return out;
    if (lua_type(L, i) != LUA_TTABLE) {
      e.Fail("table");
      return out;
    }
    i = lua_absindex(L, i);
    lua_pushnil(L);
    while (lua_next(L, i) != 0) {
      // Keys are read from a copy so that tolstring cannot confuse lua_next.
      lua_pushvalue(L, -2);
      // The stack now holds key, value, key copy: -1 is the copy and -2 the value. Popping two
      // leaves the original key, which lua_next needs to find the next entry.
      K k = Value<K>::Get(L, -1, e);
      V v = Value<V>::Get(L, -2, e);
      lua_pop(L, 2);
      if (e.failed) {
        // On failure lua_next will not consume the key, so it is popped here to leave the stack as
        // it was.
        lua_pop(L, 1);
        break;
      }
      // emplace keeps the entry already there. With string keys, 1 and "1" in the table both
      // become "1", and the one lua_next visits first wins; that order is unspecified.
      out.emplace(std::move(k), std::move(v));
    }
    return out;
  }
};
template <typename K, typename V>
struct Value<std::map<K, V>> : MapValue<std::map<K, V>> {};
template <typename K, typename V>
struct Value<std::unordered_map<K, V>> : MapValue<std::unordered_map<K, V>> {};

// Arrays and objects nested deeper than this are refused on their way into scripts.
inline constexpr int kJsonDepthLimit = kScriptJsonDepthLimit;

// Any Lua value as JSON: sequences become arrays, other tables objects. For "values of any kind".
// Push throws std::length_error, with nothing pushed, for a value nested deeper than kJsonDepthLimit
// (a bound call turns that into a Lua error).
template <>
struct Value<nlohmann::json> {
  static void Push(lua_State* L, const nlohmann::json& v);
  static bool Is(lua_State*, int) { return true; }
  static nlohmann::json Get(lua_State* L, int i, ArgError& e);
};

template <typename... T>
struct Value<std::tuple<T...>> {
  // Pushes one stack value per element, so tuple<bool, int> leaves two; the caller has to count by
  // the tuple's size.
  static void Push(lua_State* L, const std::tuple<T...>& v) {
    std::apply([L](const auto&... x) { (Value<std::remove_cvref_t<decltype(x)>>::Push(L, x), ...); }, v);
  }
};

// ---------------------------------------------------------------- callbacks

template <typename R, typename... A>
struct Value<std::function<R(A...)>> {
  static void Push(lua_State* L, const std::function<R(A...)>& f);
  static bool Is(lua_State* L, int i) { return lua_isnoneornil(L, i) || lua_type(L, i) == LUA_TFUNCTION; }
  static std::function<R(A...)> Get(lua_State* L, int i, ArgError& e) {
    if (lua_isnoneornil(L, i)) return {};
    if (lua_type(L, i) != LUA_TFUNCTION) {
      e.Fail("function");
      return {};
    }
    // std::function needs a copyable target and FunctionRef cannot be copied, so copies of the
    // callback share one reference, which is dropped with the last of them.
    auto ref = std::make_shared<FunctionRef>(L, i);
    return [ref](A... args) -> R {
      lua_State* S = nullptr;
      // A callback may outlive the runtime; it then does nothing and returns a default R. Push
      // also supplies the state to call on, so the L of the conversion is not captured.
      if (!ref->Push(S)) {
        if constexpr (std::is_void_v<R>) return;
        else return R{};
      }
      (Value<std::remove_cvref_t<A>>::Push(S, args), ...);
      constexpr int nres = std::is_void_v<R> ? 0 : 1;
      if (!ProtectedCall(S, static_cast<int>(sizeof...(A)), nres)) {
        if constexpr (std::is_void_v<R>) return;
        else return R{};
      }
      if constexpr (std::is_void_v<R>) {
        return;
      } else {
        // Separate from the outer e, which belonged to the argument read and is gone when the
        // callback runs. A result of the wrong type gives Get's placeholder, such as 0 for an int
        // callback that returns a table.
        ArgError e;
        R r = Value<std::remove_cvref_t<R>>::Get(S, -1, e);
        lua_pop(S, 1);
        return r;
      }
    };
  }
};

// ---------------------------------------------------------------- objects

template <EngineObjectType T>
struct Value<T*> {
  static void Push(lua_State* L, T* v) { PushEngineObject(L, v, ClassOf<T>()); }
  static bool Is(lua_State* L, int i) {
    if (lua_isnoneornil(L, i)) return true;
    Box* b = ToBox(L, i);
    return b && b->kind == reflect::ClassKind::EngineObject && (!ClassOf<T>() || (b->cls && b->cls->IsA(ClassOf<T>())));
  }
  // A destroyed object reads as null, as the engine's null check says.
  static T* Get(lua_State* L, int i, ArgError& e) {
    if (lua_isnoneornil(L, i)) return nullptr;
    Box* b = ToBox(L, i);
    if (!b || b->kind != reflect::ClassKind::EngineObject) {
      e.Fail(ClassOf<T>() ? ClassOf<T>()->fullName.c_str() : "engine object");
      return nullptr;
    }
    Object* o = b->object();
    if (!o) return nullptr;
    if constexpr (std::is_same_v<T, Object>) {
      return o;
    } else {
      const reflect::ClassInfo* want = ClassOf<T>();
      // The registry already proves the type, so the cheap cast is enough. The dynamic_cast below
      // covers a T or a box class that is not registered, or a box labelled with a base class of
      // the object's real one.
      if (want && b->cls && b->cls->IsA(want)) return static_cast<T*>(o);
      T* t = dynamic_cast<T*>(o);
      if (!t) e.Fail(want ? want->fullName.c_str() : "engine object");
      return t;
    }
  }
};

template <EngineObjectType T>
struct Value<Ref<T>> {
  static void Push(lua_State* L, const Ref<T>& v) { Value<T*>::Push(L, v.get()); }
  static bool Is(lua_State* L, int i) { return Value<T*>::Is(L, i); }
  static Ref<T> Get(lua_State* L, int i, ArgError& e) { return Ref<T>(Value<T*>::Get(L, i, e)); }
};

template <typename T>
void PushValueObject(lua_State* L, const T& v) {
  static_assert(alignof(T) <= 8 && sizeof(Box) % 8 == 0, "value types must fit Lua's 8-byte userdata alignment");
  const reflect::ClassInfo* cls = ClassOf<T>();
  Box* b = NewBox(L, cls, sizeof(T));
  b->kind = reflect::ClassKind::Value;
  // The copy is built inside the userdata, so later changes by the script do not reach v. Lua
  // frees that memory without running destructors, hence the type-erased destroyValue.
  b->ptr = new (b->storage()) T(v);
  b->destroyValue = [](void* p) { static_cast<T*>(p)->~T(); };
}

template <ValueType T>
T* ValuePointer(lua_State* L, int i) {
  Box* b = ToBox(L, i);
  // Wants exactly T: IsA is not used, so a derived value class does not match. The pointer leads
  // into the userdata and is good while Lua keeps the box alive.
  if (!b || b->kind != reflect::ClassKind::Value || b->cls != ClassOf<T>()) return nullptr;
  return static_cast<T*>(b->ptr);
}

template <ValueType T>
struct Value<T> {
  static void Push(lua_State* L, const T& v) { PushValueObject(L, v); }
  static bool Is(lua_State* L, int i) { return ValuePointer<T>(L, i) != nullptr; }
  static T Get(lua_State* L, int i, ArgError& e) {
    if (T* p = ValuePointer<T>(L, i)) return *p;
    e.Fail(ClassOf<T>() ? ClassOf<T>()->fullName.c_str() : "value");
    return T{};
  }
};

template <typename T>
T* HostPointer(lua_State* L, int i) {
  Box* b = ToBox(L, i);
  const reflect::ClassInfo* want = ClassOf<T>();
  // Unlike engine objects, an unregistered T matches nothing, because CastTo needs both classes.
  if (!b || b->kind != reflect::ClassKind::HostObject || !want || !b->cls || !b->cls->IsA(want)) return nullptr;
  // b->ptr addresses an object of the box's own class; a base part may lie at another offset, so a
  // plain cast of the void pointer would not do.
  return static_cast<T*>(b->cls->CastTo(b->ptr, want));
}

// Picks the class and address to box v under; v must not be null, as typeid dereferences it. The
// two have to agree, since HostPointer later casts from cls starting at that address. A
// shared_ptr<Base> holding a registered Derived is boxed as Derived with the address of the full
// object; if Derived is not registered, Base and its own address are used.
template <typename T>
std::pair<std::shared_ptr<void>, void*> DynamicHostPointer(const std::shared_ptr<T>& v, const reflect::ClassInfo*& cls) {
  cls = ClassOf<T>();
  if constexpr (std::is_polymorphic_v<T>) {
    if (const reflect::ClassInfo* dyn = reflect::Registry::Instance().Find(std::type_index(typeid(*v)))) {
      cls = dyn;
      return {v, dynamic_cast<void*>(v.get())};
    }
  }
  return {v, static_cast<void*>(const_cast<std::remove_const_t<T>*>(v.get()))};
}

template <HostType T>
struct Value<std::shared_ptr<T>> {
  static void Push(lua_State* L, const std::shared_ptr<T>& v) {
    if (!v) {
      lua_pushnil(L);
      return;
    }
    const reflect::ClassInfo* cls = nullptr;
    auto [owner, ptr] = DynamicHostPointer(v, cls);
    PushHostObject(L, std::move(owner), ptr, cls);
  }
  static bool Is(lua_State* L, int i) { return lua_isnoneornil(L, i) || HostPointer<T>(L, i) != nullptr; }
  static std::shared_ptr<T> Get(lua_State* L, int i, ArgError& e) {
    if (lua_isnoneornil(L, i)) return nullptr;
    T* p = HostPointer<T>(L, i);
    if (!p) {
      e.Fail(ClassOf<T>() ? ClassOf<T>()->fullName.c_str() : "object");
      return nullptr;
    }
    Box* b = static_cast<Box*>(lua_touserdata(L, i));
    return std::shared_ptr<T>(b->owner, p);  // aliasing: shares ownership with the box
  }
};

template <typename R, typename... A>
void Value<std::function<R(A...)>>::Push(lua_State* L, const std::function<R(A...)>& f) {
  if (!f) {
    lua_pushnil(L);
    return;
  }
  using Fn = std::function<R(A...)>;
  void* mem = lua_newuserdata(L, sizeof(Fn));
  new (mem) Fn(f);
  lua_createtable(L, 0, 1);
  lua_pushcfunction(L, [](lua_State* S) -> int {
    static_cast<Fn*>(lua_touserdata(S, 1))->~Fn();
    return 0;
  });
  lua_setfield(L, -2, "__gc");
  // Comes last because Lua marks a userdata for finalization only if __gc is in the metatable when
  // it is set, and because Fn must be constructed before __gc can run.
  lua_setmetatable(L, -2);
  lua_pushcclosure(
      L,
      [](lua_State* S) -> int {
        auto* fn = static_cast<Fn*>(lua_touserdata(S, lua_upvalueindex(1)));
        int results = 0;
        bool failed = false;
        {
          // This block ends before lua_error is called: the error jumps out of the function and
          // may skip C++ destructors, so args and the exception must be gone by then. The message
          // survives on the Lua stack.
          ArgError e;
          auto args = std::tuple<std::remove_cvref_t<A>...>{};
          int k = 1;
          // The comma fold runs left to right, so k gives argument 1 to the first parameter, 2 to
          // the second and so on. Later reads still happen after a failure, and ArgError keeps the
          // first.
          std::apply([&](auto&... a) { ((a = Value<std::remove_cvref_t<decltype(a)>>::Get(S, k++, e)), ...); }, args);
          if (e.failed) {
            lua_pushfstring(S, "bad argument to callback (%s expected)", e.expected);
            failed = true;
          } else {
            // A C++ exception must not pass through Lua's C frames, so its text is carried out as
            // a Lua error.
            try {
              if constexpr (std::is_void_v<R>) {
                std::apply(*fn, args);
              } else {
                Value<std::remove_cvref_t<R>>::Push(S, std::apply(*fn, args));
                results = 1;
              }
            } catch (const std::exception& ex) {
              lua_pushstring(S, ex.what());
              failed = true;
            }
          }
        }
        if (failed) return lua_error(S);
        return results;
      },
      1);
}

}  // namespace engine::lua
