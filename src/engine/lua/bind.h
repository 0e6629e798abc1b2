/*
 * Connects a C++ function to Lua by generating code from its type. ClassBuilder records a Thunk
 * for each member in the class's reflect::ClassInfo; when a script calls it, the Thunk runs a
 * Body, which finds the object, and InvokeWith reads the arguments through Param, makes the call
 * and pushes what comes back. A failure anywhere on that path leaves a message on the stack and
 * travels up as -1. Where several functions share a name, OverloadBody first tests and scores each
 * against the arguments and then runs one Body. Properties and fields that read from JSON also
 * record how to set them from JSON and how to copy them between objects.
 */
#pragma once
// Registration of C++ classes for scripts. Every method, property and constructor gets a
// lua_CFunction generated here at compile time; a call converts its arguments to plain C++ values,
// calls, pushes the results and raises a Lua error only after its C++ locals are gone.
//
//   HEARTH_REGISTER {
//     engine::lua::ClassBuilder<LuaDataTable>("Common.Utils.LuaDataTable")
//         .constructor<&MakeTable>()
//         .staticMethod<&LuaDataTable::ParseFromString>("ParseFromString")
//         .method<&LuaDataTable::GetField>("GetField")
//         .property<&LuaDataTable::TotalWrite>("TotalWrite");
//   }
#include <lua.hpp>

#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "engine/core/json_number.h"
#include "engine/core/reflect.h"
#include "engine/core/math/math_json.h"
#include "engine/core/scene_object.h"
#include "engine/lua/signature.h"
#include "engine/lua/value.h"

namespace engine::lua {

// ---------------------------------------------------------------- function traits

template <typename F>
struct FnTraits;
// A free function has Self = void; Body uses this to start its arguments at stack index 1 instead
// of 2.
template <typename R, typename... A>
struct FnTraits<R (*)(A...)> {
  using Ret = R;
  using Args = std::tuple<A...>;
  using Self = void;
  static constexpr bool member = false;
};
// noexcept and const are part of a function's type, so each combination needs its own
// specialization; they all take their answers from the plain form.
template <typename R, typename... A>
struct FnTraits<R (*)(A...) noexcept> : FnTraits<R (*)(A...)> {};
template <typename R, typename C, typename... A>
struct FnTraits<R (C::*)(A...)> {
  using Ret = R;
  using Args = std::tuple<A...>;
  using Self = C;
  static constexpr bool member = true;
};
template <typename R, typename C, typename... A>
struct FnTraits<R (C::*)(A...) const> : FnTraits<R (C::*)(A...)> {};
template <typename R, typename C, typename... A>
struct FnTraits<R (C::*)(A...) noexcept> : FnTraits<R (C::*)(A...)> {};
template <typename R, typename C, typename... A>
struct FnTraits<R (C::*)(A...) const noexcept> : FnTraits<R (C::*)(A...)> {};

// ---------------------------------------------------------------- parameters

template <typename T>
concept ObjectLike = HostType<T> || EngineObjectType<T>;

// Marks the types for which nil or a missing argument is a proper value: an empty optional or an
// empty function.
template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <typename T>
struct IsOptional<std::function<T>> : std::true_type {};

// How one parameter travels: Is tests the argument without reading it, Get reads it into Storage,
// Pass hands that to the function. This general form serves values and const references to plain
// values; the specializations below take pointers, object references and out parameters.
template <typename A, typename Enable = void>
struct Param {
  using T = std::remove_cvref_t<A>;
  using Storage = T;
  static constexpr bool out = false;
  static constexpr bool optional = IsOptional<T>::value;
  static bool Is(lua_State* L, int i) { return Value<T>::Is(L, i); }
  static Storage Get(lua_State* L, int i, ArgError& e) { return Value<T>::Get(L, i, e); }
  // Moves a by-value parameter out of its storage, so Pass may be called once. For a const
  // reference it binds to the storage, which InvokeWith keeps until the call is over.
  static A Pass(Storage& s) { return static_cast<A>(std::move(s)); }
  // Does nothing, but has to exist: the fold in InvokeWith compiles this call for every parameter.
  static void PushOut(lua_State*, Storage&) {}
};

// A pointer or function may be left out: it is nil.
template <typename A>
  requires(std::is_pointer_v<std::remove_cvref_t<A>>)
struct Param<A> {
  using T = std::remove_cvref_t<A>;
  using Pointee = std::remove_pointer_t<T>;
  using Storage = T;
  static constexpr bool out = false;
  static constexpr bool optional = true;
  static bool Is(lua_State* L, int i) {
    if constexpr (EngineObjectType<Pointee>) return Value<T>::Is(L, i);
    else if constexpr (ValueType<Pointee>) return lua_isnoneornil(L, i) || ValuePointer<Pointee>(L, i);
    else if constexpr (HostType<Pointee>) return lua_isnoneornil(L, i) || HostPointer<Pointee>(L, i);
    else return Value<T>::Is(L, i);
  }
  // Tells nil from a wrong argument: nil gives a null pointer with no error, while something that
  // is not the expected object fails.
  static Storage Get(lua_State* L, int i, ArgError& e) {
    if constexpr (EngineObjectType<Pointee>) {
      return Value<T>::Get(L, i, e);
    } else if constexpr (ValueType<Pointee> || HostType<Pointee>) {
      if (lua_isnoneornil(L, i)) return nullptr;
      Pointee* p = nullptr;
      if constexpr (ValueType<Pointee>) p = ValuePointer<Pointee>(L, i);
      else p = HostPointer<Pointee>(L, i);
      // A type without a class record is called "object" in the message; the same fallback is used
      // wherever a class name is needed below.
      if (!p) e.Fail(ClassOf<Pointee>() ? ClassOf<Pointee>()->fullName.c_str() : "object");
      return p;
    } else {
      return Value<T>::Get(L, i, e);
    }
  }
  static A Pass(Storage& s) { return s; }
  static void PushOut(lua_State*, Storage&) {}
};

// An object passed by reference is the script's object itself, never a copy.
template <typename A>
  requires(std::is_reference_v<A> && ObjectLike<std::remove_cvref_t<A>>)
struct Param<A> {
  using T = std::remove_cvref_t<A>;
  using Storage = T*;
  static constexpr bool out = false;
  static constexpr bool optional = false;
  static bool Is(lua_State* L, int i) {
    // The nil test comes first because the pointer test takes nil for a null pointer, which a
    // reference cannot be.
    if constexpr (EngineObjectType<T>) return !lua_isnoneornil(L, i) && Value<T*>::Is(L, i);
    else return HostPointer<T>(L, i) != nullptr;
  }
  static Storage Get(lua_State* L, int i, ArgError& e) {
    T* p = nullptr;
    if constexpr (EngineObjectType<T>) {
      p = Value<T*>::Get(L, i, e);
      if (!p) {
        // A box of the right kind whose object is gone is marked apart, so that the script is told
        // the object was destroyed and not that it passed the wrong type.
        if (Box* b = ToBox(L, i); b && b->kind == reflect::ClassKind::EngineObject && !b->object()) e.destroyed = true;
      }
    } else {
      p = HostPointer<T>(L, i);
    }
    if (!p) e.Fail(ClassOf<T>() ? ClassOf<T>()->fullName.c_str() : "object");
    return p;
  }
  static A Pass(Storage& s) { return *s; }
  static void PushOut(lua_State*, Storage&) {}
};

// out and ref parameters: read if given, and come back as extra results after the result.
template <typename A>
  requires(std::is_lvalue_reference_v<A> && !std::is_const_v<std::remove_reference_t<A>> &&
           !ObjectLike<std::remove_cvref_t<A>>)
struct Param<A> {
  using T = std::remove_cvref_t<A>;
  using Storage = T;
  // For `bool Find(const std::string& key, int& value)` a script may pass the key alone: `value`
  // starts at 0, and the call gives two results, the bool and then the int as the function left
  // it.
  static constexpr bool out = true;
  static constexpr bool optional = true;
  static bool Is(lua_State* L, int i) { return lua_isnoneornil(L, i) || Value<T>::Is(L, i); }
  static Storage Get(lua_State* L, int i, ArgError& e) {
    if (lua_isnoneornil(L, i)) return T{};
    return Value<T>::Get(L, i, e);
  }
  static A Pass(Storage& s) { return s; }
  static void PushOut(lua_State* L, Storage& s) { Value<T>::Push(L, s); }
};

template <typename Tuple>
struct Arity;
template <typename... A>
struct Arity<std::tuple<A...>> {
  // These bounds are used for choosing between overloads. A call to a single function does not
  // count its arguments: a missing one is read as such by its Param and extra ones are ignored.
  static constexpr int max = sizeof...(A);
  // Trailing parameters that may be left out.
  static constexpr int min = [] {
    // The extra false keeps the array from having no elements when the function has no parameters.
    constexpr bool opt[] = {Param<A>::optional..., false};
    // Counts back from the end and stops at the first parameter that is needed. (int,
    // std::optional<int>, Foo*) gives 1, but (int, std::optional<int>, int) gives 3, since the
    // optional one in the middle cannot be skipped.
    int m = static_cast<int>(sizeof...(A));
    while (m > 0 && opt[m - 1]) --m;
    return m;
  }();
};

// ---------------------------------------------------------------- results

// Several results (a std::tuple or std::pair): each is pushed as if returned alone.
template <typename T>
concept MultipleResults = requires { std::tuple_size<T>::value; } && !ValueType<T>;

// Chooses by type how a result reaches the script. The number of values pushed has to agree with
// ResultCount, which InvokeWith returns to Lua.
template <typename R>
void PushResult(lua_State* L, R&& r) {
  using T = std::remove_cvref_t<R>;
  if constexpr (MultipleResults<T>) {
    // Before the host-object case: a tuple is no class scripts know, and pushed whole it would be one
    // member-less object where several results belong.
    std::apply([L](const auto&... x) { (PushResult(L, x), ...); }, r);
  } else if constexpr (EngineObjectType<std::remove_pointer_t<T>> && std::is_pointer_v<T>) {
    Value<T>::Push(L, r);
  } else if constexpr (HostType<T>) {
    // A host object returned by value becomes a new shared object.
    Value<std::shared_ptr<T>>::Push(L, std::make_shared<T>(std::forward<R>(r)));
  } else if constexpr (EngineObjectType<T>) {
    // An engine object returned by reference goes out as a pointer to that same object, never as a
    // copy. Lua has no const, so it is dropped.
    Value<T*>::Push(L, const_cast<T*>(&r));
  } else {
    Value<T>::Push(L, r);
  }
}
// A host object returned by reference is the object itself, not a copy: it is handed to scripts
// sharing ownership with the object it belongs to (the one the function is called on), so it lives
// as long as scripts hold either.
template <typename R>
constexpr bool IsHostReference = std::is_lvalue_reference_v<R> && HostType<std::remove_cvref_t<R>>;

// The shared owner held by the box at this index; null when there is no box or it does not hold a
// host object.
inline std::shared_ptr<void> HostOwnerAt(lua_State* L, int i) {
  Box* b = ToBox(L, i);
  return b && b->kind == reflect::ClassKind::HostObject ? b->owner : nullptr;
}

template <typename R>
void PushHostReference(lua_State* L, R&& r, const std::shared_ptr<void>& owner) {
  using T = std::remove_cvref_t<R>;
  // This shared_ptr points at the inner object but counts as an owner of the outer one. A script
  // that keeps only a returned member therefore still keeps the whole object alive, and the member
  // is never deleted by itself.
  Value<std::shared_ptr<T>>::Push(L, std::shared_ptr<T>(owner, const_cast<T*>(&r)));
}

// Where the owner of a returned reference is: the object a member is called on, or the first
// argument of a free function taking a host object by reference.
template <typename Self, typename... A>
constexpr bool HasHostOwner() {
  // A member function can lend out a reference only from a host object, since only those have a
  // shared owner to hold on to.
  if constexpr (!std::is_void_v<Self>) {
    return HostType<Self>;
  } else if constexpr (sizeof...(A) == 0) {
    return false;
  } else {
    using First = std::tuple_element_t<0, std::tuple<A...>>;
    return std::is_reference_v<First> && HostType<std::remove_cvref_t<First>>;
  }
}

// void gives 0, std::pair<bool, int> gives 2 and any other single type 1. Out parameters are
// counted apart, in InvokeWith.
template <typename R>
constexpr int ResultCount() {
  if constexpr (std::is_void_v<R>) return 0;
  else if constexpr (MultipleResults<std::remove_cvref_t<R>>)
    return static_cast<int>(std::tuple_size_v<std::remove_cvref_t<R>>);
  else return 1;
}

// ---------------------------------------------------------------- thunks

// Pushes "bad argument" and returns -1; the outer thunk raises it.
int ArgumentError(lua_State* L, int index, const char* expected);
int DestroyedError(lua_State* L, const reflect::ClassInfo* cls);
int ExceptionError(lua_State* L, const char* what);

// Finds the C++ object behind stack index i. On failure it returns null, with the message pushed
// and `status` set to what the caller has to return.
template <typename C>
C* SelfPointer(lua_State* L, int i, int& status) {
  if constexpr (EngineObjectType<C>) {
    Box* b = ToBox(L, i);
    if (!b || b->kind != reflect::ClassKind::EngineObject) { status = ArgumentError(L, i, ClassOf<C>() ? ClassOf<C>()->fullName.c_str() : "object"); return nullptr; }
    Object* o = b->object();
    // The box outlives the engine object it refers to, so the object is looked up anew on each
    // call and may be gone.
    if (!o) { status = DestroyedError(L, b->cls); return nullptr; }
    // If the class records show the object is a C, a static_cast is enough. Otherwise dynamic_cast
    // asks the object itself, which also covers a class whose base was not recorded.
    if (ClassOf<C>() && b->cls && b->cls->IsA(ClassOf<C>())) return static_cast<C*>(o);
    C* c = dynamic_cast<C*>(o);
    if (!c) status = ArgumentError(L, i, ClassOf<C>() ? ClassOf<C>()->fullName.c_str() : "object");
    return c;
  } else if constexpr (ValueType<C>) {
    C* p = ValuePointer<C>(L, i);
    if (!p) status = ArgumentError(L, i, ClassOf<C>() ? ClassOf<C>()->fullName.c_str() : "value");
    return p;
  } else {
    C* p = HostPointer<C>(L, i);
    if (!p) status = ArgumentError(L, i, ClassOf<C>() ? ClassOf<C>()->fullName.c_str() : "object");
    return p;
  }
}

// Makes one call: reads all arguments, stops if one failed, calls, then pushes the results.
// `first` is the stack index of the first argument, 2 when index 1 holds the object and 1 for a
// free function.
template <auto F, typename Self, typename... A, size_t... I>
int InvokeWith(lua_State* L, Self* self, [[maybe_unused]] int first, std::index_sequence<I...>) {
  using R = typename FnTraits<decltype(F)>::Ret;
  ArgError e;
  int failedAt = 0;
  // Elements in braces are evaluated from left to right, which a function's arguments need not be,
  // so `failedAt` is the leftmost bad argument. The rest are still read, but the function is not
  // called. In a method whose second argument is wrong, failedAt is 2 + 1 = 3, since the object
  // counts as argument 1.
  std::tuple<typename Param<A>::Storage...> args{[&]() -> typename Param<A>::Storage {
    auto v = Param<A>::Get(L, first + static_cast<int>(I), e);
    if (e.failed && !failedAt) failedAt = first + static_cast<int>(I);
    return v;
  }()...};
  if (e.failed) {
    if (e.destroyed) return DestroyedError(L, nullptr);
    return ArgumentError(L, failedAt, e.expected);
  }
  // Results go on the stack in the order scripts receive them: what the function returned, then
  // each out parameter from left to right.
  int results = 0;
  // A C++ exception must not pass into Lua's C code, so its text becomes the message of a Lua
  // error.
  try {
    if constexpr (std::is_void_v<R>) {
      if constexpr (std::is_void_v<Self>) F(Param<A>::Pass(std::get<I>(args))...);
      else (self->*F)(Param<A>::Pass(std::get<I>(args))...);
    } else if constexpr (IsHostReference<R>) {
      static_assert(HasHostOwner<Self, A...>(),
                    "a host object returned by reference must belong to the shared host object the function is "
                    "called on (its member, or the first argument taken by reference); return it by value or as "
                    "std::shared_ptr instead");
      // The owner is the object at index 1 for a member function and the first argument for a free
      // function; both come out as stack index 1.
      const auto owner = HostOwnerAt(L, std::is_void_v<Self> ? first : first - 1);
      if constexpr (std::is_void_v<Self>) PushHostReference(L, F(Param<A>::Pass(std::get<I>(args))...), owner);
      else PushHostReference(L, (self->*F)(Param<A>::Pass(std::get<I>(args))...), owner);
      results = 1;
    } else {
      if constexpr (std::is_void_v<Self>) PushResult(L, F(Param<A>::Pass(std::get<I>(args))...));
      else PushResult(L, (self->*F)(Param<A>::Pass(std::get<I>(args))...));
      results = ResultCount<R>();
    }
  } catch (const std::exception& ex) {
    return ExceptionError(L, ex.what());
  }
  ((Param<A>::out ? (Param<A>::PushOut(L, std::get<I>(args)), ++results) : 0), ...);
  return results;
}

template <auto F, typename Tuple>
struct Invoker;
template <auto F, typename... A>
struct Invoker<F, std::tuple<A...>> {
  template <typename Self>
  static int Call(lua_State* L, Self* self, int first) {
    return InvokeWith<F, Self, A...>(L, self, first, std::index_sequence_for<A...>{});
  }
  // Whether the arguments could be passed, judged by number and type alone; nothing is converted
  // or called.
  static bool Matches(lua_State* L, int first, int given) {
    if (given < Arity<std::tuple<A...>>::min || given > Arity<std::tuple<A...>>::max) return false;
    return MatchesEach(L, first, given, std::index_sequence_for<A...>{});
  }
  template <size_t... I>
  static bool MatchesEach([[maybe_unused]] lua_State* L, [[maybe_unused]] int first, [[maybe_unused]] int given, std::index_sequence<I...>) {
    // Parameters past the given arguments are not tested: the minimum checked above has shown that
    // they can be left out.
    return ((static_cast<int>(I) >= given || Param<A>::Is(L, first + static_cast<int>(I))) && ...);
  }
};

// The C++ half of a call: returns the number of results, or -1 with an error message pushed.
template <auto F>
int Body(lua_State* L) {
  using Tr = FnTraits<decltype(F)>;
  // With a member function the object takes index 1, so its arguments begin at 2.
  if constexpr (Tr::member) {
    using C = typename Tr::Self;
    int status = 0;
    C* self = SelfPointer<C>(L, 1, status);
    if (!self) return status ? status : -1;
    return Invoker<F, typename Tr::Args>::template Call<C>(L, self, 2);
  } else {
    return Invoker<F, typename Tr::Args>::template Call<void>(L, nullptr, 1);
  }
}

// Body's counterpart for choosing an overload: it answers whether Body<F> could take the present
// stack, without pushing an error when it could not.
template <auto F>
bool BodyMatches(lua_State* L) {
  using Tr = FnTraits<decltype(F)>;
  const int top = lua_gettop(L);
  if constexpr (Tr::member) {
    using C = typename Tr::Self;
    // Nil passes the pointer test, but no method can be called on it.
    if constexpr (EngineObjectType<C>) { if (!Value<C*>::Is(L, 1) || lua_isnoneornil(L, 1)) return false; }
    else if constexpr (ValueType<C>) { if (!ValuePointer<C>(L, 1)) return false; }
    else { if (!HostPointer<C>(L, 1)) return false; }
    return Invoker<F, typename Tr::Args>::Matches(L, 2, top - 1);
  } else {
    return Invoker<F, typename Tr::Args>::Matches(L, 1, top);
  }
}

int NoOverloadError(lua_State* L);

// How well the arguments fit a form that accepts them: 0 is best. A form whose parameters are all
// given beats one that fills defaults; then the fewer arguments that need a conversion (a float
// for an integer, an integer for a float), the better.
template <typename T>
struct WithoutOptional {
  using type = T;
};
template <typename T>
struct WithoutOptional<std::optional<T>> {
  using type = T;
};

// Whether the argument needs no conversion between integer and float. For an int parameter 3 is
// exact and 3.0 is not; for a double it is the other way round. Other types always count as exact,
// bool among them.
template <typename A>
bool ExactKind(lua_State* L, int i) {
  using T = std::remove_cvref_t<A>;
  using U = typename WithoutOptional<T>::type;
  // A nil for an optional parameter is exact, as no number has to be converted.
  if constexpr (!std::is_same_v<U, T>) {
    if (lua_isnoneornil(L, i)) return true;
  }
  if constexpr (std::is_integral_v<U> && !std::is_same_v<U, bool>) return lua_isinteger(L, i);
  else if constexpr (std::is_floating_point_v<U>) return lua_type(L, i) == LUA_TNUMBER && !lua_isinteger(L, i);
  else return true;
}

template <auto F>
int FitOf(lua_State* L) {
  using Tr = FnTraits<decltype(F)>;
  const int first = Tr::member ? 2 : 1;
  const int given = lua_gettop(L) - (first - 1);
  // The lambda is there to unpack the tuple's types into A. It gets a null pointer, of which only
  // the type is used.
  return [&]<typename... A>(std::tuple<A...>*) {
    int inexact = 0, k = 0;
    ((k < given ? (inexact += ExactKind<A>(L, first + k) ? 0 : 1, ++k) : ++k), ...);
    const bool allGiven = given >= static_cast<int>(sizeof...(A));
    // A form that fills in defaults costs 65536, more than inexact arguments could add up to. For
    // the call (1, 2.5), (int, double) scores 0, (double, double) scores 1 because 1 is an
    // integer, and (int, double, std::optional<int>) scores 65536.
    return (allGiven ? 0 : 1 << 16) + inexact;
  }(static_cast<typename Tr::Args*>(nullptr));
}

// Overloads: of the forms that accept the arguments, the one that takes exactly as many as given
// wins, then the one whose parameter kinds match best; registration order breaks ties.
template <auto... Fs>
int OverloadBody(lua_State* L) {
  constexpr size_t n = sizeof...(Fs);
  int (*const bodies[n])(lua_State*) = {&Body<Fs>...};
  // -1 marks a form that does not accept the arguments. Scores are computed only for forms that
  // do.
  const int fits[n] = {(BodyMatches<Fs>(L) ? FitOf<Fs>(L) : -1)...};
  size_t best = n;
  // The comparison is strict, so among equal scores the form registered first stays.
  for (size_t k = 0; k < n; ++k)
    if (fits[k] >= 0 && (best == n || fits[k] < fits[best])) best = k;
  if (best == n) return NoOverloadError(L);
  return bodies[best](L);
}

// The Lua half: no C++ object with a destructor lives in this frame when lua_error runs.
template <int (*B)(lua_State*)>
int Thunk(lua_State* L) {
  int n = B(L);
  // lua_error takes the message from the top of the stack and does not return.
  if (n < 0) return lua_error(L);
  return n;
}

// Data member as property.
template <auto M>
struct MemberTraits;
// Splits a pointer to a data member into the class and the member's type.
template <typename C, typename T, T C::*M>
struct MemberTraits<M> {
  using Class = C;
  using Type = T;
};

template <auto M>
int FieldGetBody(lua_State* L) {
  using C = typename MemberTraits<M>::Class;
  int status = 0;
  C* self = SelfPointer<C>(L, 1, status);
  if (!self) return status ? status : -1;
  // A host object field goes out as a reference that keeps the object around it alive, so a script
  // changing it changes the field. Other types go the way of a function result.
  if constexpr (HostType<typename MemberTraits<M>::Type>) {
    static_assert(HostType<C>, "a host object field is handed to scripts as itself, which needs a shared host owner");
    PushHostReference(L, self->*M, HostOwnerAt(L, 1));
  } else {
    PushResult(L, self->*M);
  }
  return 1;
}
template <auto M>
int FieldSetBody(lua_State* L) {
  using C = typename MemberTraits<M>::Class;
  using T = typename MemberTraits<M>::Type;
  int status = 0;
  C* self = SelfPointer<C>(L, 1, status);
  if (!self) return status ? status : -1;
  ArgError e;
  // Read as a const reference, so `v` points at the script's own object and the assignment copies
  // from it; later changes to that object do not reach the field.
  if constexpr (HostType<T>) {
    // A host object field takes a copy of the script's object.
    auto v = Param<const T&>::Get(L, 2, e);
    if (e.failed) return ArgumentError(L, 2, e.expected);
    if constexpr (std::is_copy_assignable_v<T>) self->*M = *v;
    else return ExceptionError(L, "this field cannot be assigned");
  } else {
    auto v = Param<T>::Get(L, 2, e);
    if (e.failed) return ArgumentError(L, 2, e.expected);
    self->*M = Param<T>::Pass(v);
  }
  return 0;
}

template <typename T, typename... A>
T Construct(A... a) {
  // An aggregate has no constructor to call, so its fields are filled in order from the braces.
  if constexpr (std::is_aggregate_v<T>) return T{std::move(a)...};
  else return T(std::move(a)...);
}
template <typename T, typename... A>
std::shared_ptr<T> ConstructShared(A... a) {
  return std::make_shared<T>(std::move(a)...);
}

// Static call through `Class(...)`: the class table comes first and is dropped.
template <auto... Fs>
int ConstructorBody(lua_State* L) {
  // Class(1, 2) arrives as the class table, 1, 2. With the table removed the arguments start at
  // index 1 and their count is 2, as the overload choice expects for free functions.
  lua_remove(L, 1);
  return OverloadBody<Fs...>(L);
}

// JSON field setter for templates, where the type reads from JSON.
template <typename T>
concept JsonReadable = requires(const nlohmann::json& j) { j.get<T>(); };

// ---------------------------------------------------------------- builder

template <typename T>
class ClassBuilder {
 public:
  // Starts the class's record in the registry. The hooks below are set only for types that can
  // support them, so whoever uses one has to expect it to be empty.
  explicit ClassBuilder(std::string_view fullName)
      : info_(reflect::Registry::Instance().Add(typeid(T), fullName, KindOf())) {
    if constexpr (ValueType<T>) info_.valueSize = sizeof(T);
    if constexpr (EngineObjectType<T>) info_.fromObject = [](Object* o) -> void* { return dynamic_cast<T*>(o); };
    // A component can be added by its class only if it can be made without arguments.
    if constexpr (std::is_base_of_v<Component, T> && std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
      info_.addComponent = [](SceneObject* o) -> Component* { return o->AddComponent(std::make_unique<T>()); };
    }
  }

  template <typename B>
  ClassBuilder& base() {
    static_assert(std::is_base_of_v<B, T>);
    info_.base = reflect::Registry::Instance().Of<B>();
    // The base may be registered later than this class, depending on the order in which the
    // registrations run. A provisional record stands in, so that order does not matter.
    if (!info_.base) info_.base = &reflect::Registry::Instance().AddProvisional(typeid(B), reflect::TypeName(typeid(B)), KindOf());
    // The cast goes through T because with several bases B may lie at another address than T;
    // reading the void pointer directly as a B would miss that.
    info_.toBase = [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); };
    return *this;
  }

  template <auto F>
  ClassBuilder& method(const char* name) {
    Add(name, reflect::MemberKind::Method, &Thunk<&Body<F>>, SignaturesOf<F>(true));
    return *this;
  }
  template <auto... Fs>
  ClassBuilder& overloads(const char* name) {
    Add(name, reflect::MemberKind::Method, &Thunk<&OverloadBody<Fs...>>, SignaturesOf<Fs...>(true));
    return *this;
  }
  template <auto F>
  ClassBuilder& staticMethod(const char* name) {
    Add(name, reflect::MemberKind::StaticMethod, &Thunk<&Body<F>>, SignaturesOf<F>(false));
    return *this;
  }
  template <auto... Fs>
  ClassBuilder& staticOverloads(const char* name) {
    Add(name, reflect::MemberKind::StaticMethod, &Thunk<&OverloadBody<Fs...>>, SignaturesOf<Fs...>(false));
    return *this;
  }
  // Getter: member function, or free function taking the object. Setter likewise, or omitted.
  template <auto Get, auto Set = nullptr>
  ClassBuilder& property(const char* name) {
    Add(name, reflect::MemberKind::Getter, &Thunk<&Body<Get>>, SignaturesOf<Get>(true));
    // Without a setter the property is read-only for scripts and gets no entry in `fields`, so it
    // cannot be set from JSON either.
    if constexpr (!std::is_same_v<decltype(Set), std::nullptr_t>) {
      Add(name, reflect::MemberKind::Setter, &Thunk<&Body<Set>>, SignaturesOf<Set>(true));
      using V = std::remove_cvref_t<typename FnTraits<decltype(Get)>::Ret>;
      if constexpr (JsonReadable<V> && std::is_copy_constructible_v<V>) {
        // Setting from JSON and copying both go through the setter, so whatever it does besides
        // storing the value happens here too.
        info_.fields.push_back({name,
                                [](void* obj, const nlohmann::json& j) { Invoke<Set>(static_cast<T*>(obj), FromJson<V>(j)); },
                                [](void* to, const void* from) {
                                  // The value is copied before the setter runs, as the getter may
                                  // return a reference into the source object.
                                  Invoke<Set>(static_cast<T*>(to), V(InvokeGet<Get>(static_cast<const T*>(from))));
                                }});
      }
    }
    return *this;
  }
  template <auto Get, auto Set = nullptr>
  ClassBuilder& staticProperty(const char* name) {
    Add(name, reflect::MemberKind::StaticGetter, &Thunk<&Body<Get>>, SignaturesOf<Get>(false));
    if constexpr (!std::is_same_v<decltype(Set), std::nullptr_t>)
      Add(name, reflect::MemberKind::StaticSetter, &Thunk<&Body<Set>>, SignaturesOf<Set>(false));
    return *this;
  }
  // A public data member, read and written as a field.
  template <auto M>
  ClassBuilder& field(const char* name) {
    using V = typename MemberTraits<M>::Type;
    Add(name, reflect::MemberKind::Getter, &Thunk<&FieldGetBody<M>>, FieldSignature<V>(false));
    Add(name, reflect::MemberKind::Setter, &Thunk<&FieldSetBody<M>>, FieldSignature<V>(true));
    // Unlike a property, a field is assigned directly, with no setter in between.
    if constexpr (JsonReadable<V> && std::is_copy_assignable_v<V>) {
      info_.fields.push_back({name, [](void* obj, const nlohmann::json& j) { static_cast<T*>(obj)->*M = FromJson<V>(j); },
                              [](void* to, const void* from) {
                                static_cast<T*>(to)->*M = static_cast<const T*>(from)->*M;
                              }});
    }
    return *this;
  }
  // Class(...) constructs: each function is an overload returning the new object.
  template <auto... Fs>
  ClassBuilder& constructor() {
    // This replaces what an earlier call recorded, so all forms of a constructor have to be given
    // in one call. ctor() below ends here too and gives a single form.
    info_.constructor = &Thunk<&ConstructorBody<Fs...>>;
    info_.constructorOverloads = SignaturesOf<Fs...>(false);
    return *this;
  }
  template <typename... A>
  ClassBuilder& ctor() {
    // A value type is returned by value; anything else is made as a shared object, which scripts
    // then help to own.
    if constexpr (ValueType<T>) return constructor<&Construct<T, A...>>();
    else return constructor<&ConstructShared<T, A...>>();
  }
  template <auto... Fs>
  ClassBuilder& meta(const char* name) {
    // Always goes through the overload choice, so even a single function has its arguments tested
    // first, and a mismatch gives the "no form of" message.
    info_.metamethods.emplace_back(name, &Thunk<&OverloadBody<Fs...>>);
    return *this;
  }
  // obj[key] and obj[key] = v for keys that are not member names.
  template <auto Get, auto Set = nullptr>
  ClassBuilder& indexer() {
    info_.indexer = &Thunk<&Body<Get>>;
    if constexpr (!std::is_same_v<decltype(Set), std::nullptr_t>) info_.newIndexer = &Thunk<&Body<Set>>;
    return *this;
  }
  ClassBuilder& enumeration(const char* name, std::vector<std::pair<std::string, long long>> values) {
    info_.enums.push_back({name, std::move(values)});
    return *this;
  }

  reflect::ClassInfo& info() { return info_; }

 private:
  // The order of the tests decides. A type without data members or virtual functions that is
  // neither an engine object nor a value type is taken to hold only static members.
  static constexpr reflect::ClassKind KindOf() {
    if constexpr (EngineObjectType<T>) return reflect::ClassKind::EngineObject;
    else if constexpr (ValueType<T>) return reflect::ClassKind::Value;
    else if constexpr (std::is_empty_v<T>) return reflect::ClassKind::Static;
    else return reflect::ClassKind::HostObject;
  }
  // Setters come as member functions or as free functions taking the object first; this lets the
  // property code treat both alike.
  template <auto Set, typename V>
  static void Invoke(T* obj, V&& v) {
    if constexpr (std::is_member_function_pointer_v<decltype(Set)>) (obj->*Set)(std::forward<V>(v));
    else Set(*obj, std::forward<V>(v));
  }
  template <auto Get>
  static decltype(auto) InvokeGet(const T* obj) {
    // The const is dropped because a getter need not be declared const.
    if constexpr (std::is_member_function_pointer_v<decltype(Get)>) return (const_cast<T*>(obj)->*Get)();
    else return Get(*const_cast<T*>(obj));
  }
  // Appends without looking for an earlier member of the same name. A property relies on this: its
  // getter and setter are two entries under one name, told apart by their kind.
  void Add(const char* name, reflect::MemberKind kind, reflect::LuaFunction fn, std::vector<reflect::Signature> sigs) {
    info_.members.push_back({name, kind, fn, std::move(sigs)});
  }
  // The registry's own record, so what is recorded stays when the builder, often a temporary, is
  // gone.
  reflect::ClassInfo& info_;
};

}  // namespace engine::lua
