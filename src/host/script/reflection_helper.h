#pragma once
// Instances by class name, public properties by name and the calling class's name, over the one class
// registry: what scripts and host code use where the type is only known as text.
#include <lua.hpp>

#include <memory>
#include <optional>
#include <source_location>
#include <stdexcept>
#include <string>
#include <tuple>
#include <typeinfo>
#include <version>

#include "engine/lua/value.h"

namespace Common::Utils {

#if defined(__cpp_lib_source_location)
using CallerLocation = std::source_location;
#else
// Compilers without the source-location builtin (clang 14, which builds the fuzz targets) get the bare
// function name: the class cannot be told from it, so the lookup gives nothing there.
struct CallerLocation {
  static constexpr CallerLocation current(const char* function = __builtin_FUNCTION()) noexcept {
    CallerLocation l;
    l.function_ = function;
    return l;
  }
  constexpr const char* function_name() const noexcept { return function_; }

 private:
  const char* function_ = "";
};
#endif

class ReflectionHelper {
 public:
  // The host's own code module: the only one whose classes can be made.
  static constexpr const char* kAssemblyName = "hearth";

  // nameSpace + "." + className of this module, built with `args` (none: the parameterless
  // constructor). Null on any failure (unknown class, no script runtime, no constructor for those
  // arguments: logged); an instance that is not a T throws std::bad_cast.
  template <typename T, typename... A>
  static std::shared_ptr<T> CreateInstance(const std::string& nameSpace, const std::string& className,
                                           const std::tuple<A...>& args = {}) {
    return CreateInstance<T>(nameSpace, className, kAssemblyName, args);
  }
  template <typename T, typename... A>
  static std::shared_ptr<T> CreateInstance(const std::string& nameSpace, const std::string& className,
                                           const std::string& assemblyName, const std::tuple<A...>& args) {
    lua_State* L = State();
    if (!L) return nullptr;
    const int top = lua_gettop(L);
    std::apply([L](const auto&... a) { (engine::lua::Value<std::decay_t<decltype(a)>>::Push(L, a), ...); }, args);
    std::shared_ptr<T> made;
    bool wrongType = false;
    if (Construct(L, nameSpace + "." + className + "," + assemblyName, top + 1, sizeof...(A))) {
      engine::lua::ArgError error;
      if (engine::lua::Value<std::shared_ptr<T>>::Is(L, -1))
        made = engine::lua::Value<std::shared_ptr<T>>::Get(L, -1, error);
      else
        wrongType = true;
    }
    lua_settop(L, top);
    if (wrongType) throw std::bad_cast();
    return made;
  }

  // The public property `field` of `obj` as a T; nothing when there is none (or obj is null); a value
  // that is not a T throws std::bad_cast.
  template <typename T, typename O>
  static std::optional<T> GetObjectValue(const O& obj, const std::string& field) {
    lua_State* L = State();
    if (!L) return std::nullopt;
    const int top = lua_gettop(L);
    engine::lua::Value<O>::Push(L, obj);
    std::optional<T> value;
    bool wrongType = false;
    if (ReadProperty(L, top + 1, field)) {
      engine::lua::ArgError error;
      if (!engine::lua::Value<T>::Is(L, -1)) {
        wrongType = true;
      } else {
        T v = engine::lua::Value<T>::Get(L, -1, error);
        if (error.failed) wrongType = true;
        else value = std::move(v);
      }
    }
    lua_settop(L, top);
    if (wrongType) throw std::bad_cast();
    return value;
  }

  // The class of the function at `where`: pass the location a caller handed down (a log helper's own
  // defaulted source_location) to name the class two calls up. A method of a nested class or a lambda
  // inside a method gives the outermost registered class; a free function gives nothing.
  static std::optional<std::string> GetCurrentClassName(CallerLocation where = CallerLocation::current());
  // The same from a qualified function name as the compiler spells it ("void A::B::F(int)").
  static std::optional<std::string> ClassNameOf(const std::string& functionName);

  // Script forms, for the registration: the values at [first, first + count) are the arguments.
  // Leaves the new object (or nil) on the stack; false (logged) on failure.
  static bool Construct(lua_State* L, const std::string& typeName, int first, int count);
  // Pushes obj[field] for a registered property of the object at `index`; false when there is none.
  static bool ReadProperty(lua_State* L, int index, const std::string& field);

 private:
  static lua_State* State();
};

}  // namespace Common::Utils
