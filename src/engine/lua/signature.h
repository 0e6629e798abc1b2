/*
 * Works out a function's or field's reflect::Signature from its C++ type alone, without a Lua
 * state or a call. SignatureOf takes the function pointer type apart with CallableTraits, then
 * AddResults describes the return type and ParamsOf the parameters. Both ask TypeRefOf, which
 * picks a TypeRefFor specialization, and that calls TypeRefOf again for element types. The
 * specializations mirror the Value conversions in value.h, so a change to what those accept or
 * push has to be repeated here.
 */
#pragma once
// What a bound function takes and gives, as scripts see it, worked out from its C++ type at compile
// time, for the script API reference and the editor stubs.
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/core/reflect.h"
#include "engine/lua/value.h"

namespace engine::lua {

template <typename T>
reflect::TypeRef TypeRefOf();

namespace detail {

// Handles types with no specialization below. The order of the tests counts: bool is integral too,
// so it goes first, and the char pointers must be caught before the general pointer branch.
template <typename T>
struct TypeRefFor {
  static reflect::TypeRef Get() {
    using K = reflect::TypeRef::Kind;
    reflect::TypeRef t;
    if constexpr (std::is_same_v<T, bool>) t.kind = K::Boolean;
    else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) t.kind = K::Integer;
    else if constexpr (std::is_floating_point_v<T>) t.kind = K::Number;
    else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view> ||
                       std::is_same_v<T, const char*> || std::is_same_v<T, char*>)
      t.kind = K::String;
    else if constexpr (std::is_same_v<T, std::vector<uint8_t>> || std::is_same_v<T, std::span<const uint8_t>>)
      t.kind = K::Bytes;
    else if constexpr (std::is_pointer_v<T>) {
      t = TypeRefOf<std::remove_cv_t<std::remove_pointer_t<T>>>();
      t.optional = true;
    } else if constexpr (EngineObjectType<T> || ValueType<T> || HostType<T>) {
      t.kind = K::Object;
      t.type = typeid(T);
    } else {
      // A class without a Value Get has already matched HostType above, so a class that reaches
      // this line is Convertible and becomes Table.
      t.kind = Convertible<T> ? K::Table : K::Any;  // a value of its own form (pairs, sections, ...)
    }
    return t;
  }
};
template <>
struct TypeRefFor<nlohmann::json> {
  static reflect::TypeRef Get() { return {}; }
};
template <typename T>
struct TypeRefFor<std::optional<T>> {
  static reflect::TypeRef Get() {
    auto t = TypeRefOf<T>();
    t.optional = true;
    return t;
  }
};
template <typename T>
struct TypeRefFor<std::shared_ptr<T>> {
  static reflect::TypeRef Get() {
    auto t = TypeRefOf<T>();
    t.optional = true;
    return t;
  }
};
template <typename T>
struct TypeRefFor<Ref<T>> {
  static reflect::TypeRef Get() {
    auto t = TypeRefOf<T>();
    t.optional = true;
    return t;
  }
};
// uint8_t is kept out so that a byte vector falls to the general template, which calls it Bytes
// rather than a List of Integer.
template <typename T>
  requires(!std::is_same_v<T, uint8_t>)
struct TypeRefFor<std::vector<T>> {
  static reflect::TypeRef Get() {
    reflect::TypeRef t;
    t.kind = reflect::TypeRef::Kind::List;
    t.items.push_back(TypeRefOf<T>());
    return t;
  }
};
// Ordered key-value pairs travel as one table.
template <typename K, typename V>
struct TypeRefFor<std::vector<std::pair<K, V>>> {
  static reflect::TypeRef Get() {
    reflect::TypeRef t;
    t.kind = reflect::TypeRef::Kind::Table;
    return t;
  }
};
template <typename K, typename V>
struct MapRef {
  static reflect::TypeRef Get() {
    reflect::TypeRef t;
    t.kind = reflect::TypeRef::Kind::Map;
    // Order matters: items[0] is the key and items[1] the value, so map<string, int> gives String,
    // then Integer.
    t.items.push_back(TypeRefOf<K>());
    t.items.push_back(TypeRefOf<V>());
    return t;
  }
};
template <typename K, typename V>
struct TypeRefFor<std::map<K, V>> : MapRef<K, V> {};
template <typename K, typename V>
struct TypeRefFor<std::unordered_map<K, V>> : MapRef<K, V> {};
template <typename R, typename... A>
struct TypeRefFor<std::function<R(A...)>> {
  static reflect::TypeRef Get() {
    reflect::TypeRef t;
    t.kind = reflect::TypeRef::Kind::Function;
    (t.items.push_back(TypeRefOf<std::remove_cvref_t<A>>()), ...);
    // The items hold the parameters; R is not recorded. Optional because nil converts to an empty
    // function.
    t.optional = true;
    return t;
  }
};

// Appends one entry per value a script receives: none for void, and one for each element of a
// tuple-like type, as in tuple<bool, int> giving Boolean then Integer. A value type stays whole
// even if it defines tuple_size.
template <typename R>
void AddResults(std::vector<reflect::TypeRef>& out) {
  using T = std::remove_cvref_t<R>;
  if constexpr (std::is_void_v<R>) {
  } else if constexpr (requires { std::tuple_size<T>::value; } && !ValueType<T>) {
    [&]<size_t... I>(std::index_sequence<I...>) {
      (out.push_back(TypeRefOf<std::remove_cvref_t<std::tuple_element_t<I, T>>>()), ...);
    }(std::make_index_sequence<std::tuple_size_v<T>>{});
  } else {
    out.push_back(TypeRefOf<T>());
  }
}

template <typename Tuple>
struct ParamsOf;
template <typename... A>
struct ParamsOf<std::tuple<A...>> {
  // `skip` leading parameters are the object itself (a free function bound as a method).
  static void Add(reflect::Signature& s, size_t skip) {
    size_t i = 0;
    auto one = [&]<typename P>() {
      if (i++ < skip) return;
      using T = std::remove_cvref_t<P>;
      auto t = TypeRefOf<T>();
      // A non-const lvalue reference is an out parameter, unless it refers to an object, which is
      // changed in place. For bool(int, float&) the params are Integer and an optional Number, and
      // that Number is also a result after the Boolean.
      constexpr bool out = std::is_lvalue_reference_v<P> && !std::is_const_v<std::remove_reference_t<P>> &&
                           !(HostType<T> || EngineObjectType<T>);
      if (out) {
        t.optional = true;
        s.results.push_back(t);
      }
      s.params.push_back(t);
    };
    (one.template operator()<A>(), ...);
    (void)one;
  }
};

template <typename F>
struct CallableTraits;
template <typename R, typename... A>
struct CallableTraits<R (*)(A...)> {
  using Ret = R;
  using Args = std::tuple<A...>;
  static constexpr bool member = false;
};
template <typename R, typename... A>
struct CallableTraits<R (*)(A...) noexcept> : CallableTraits<R (*)(A...)> {};
template <typename R, typename C, typename... A>
struct CallableTraits<R (C::*)(A...)> {
  using Ret = R;
  using Args = std::tuple<A...>;
  // The class C is left out of Args, which is why SignatureOf skips no parameter for a member
  // function.
  static constexpr bool member = true;
};
template <typename R, typename C, typename... A>
struct CallableTraits<R (C::*)(A...) const> : CallableTraits<R (C::*)(A...)> {};
template <typename R, typename C, typename... A>
struct CallableTraits<R (C::*)(A...) noexcept> : CallableTraits<R (C::*)(A...)> {};
template <typename R, typename C, typename... A>
struct CallableTraits<R (C::*)(A...) const noexcept> : CallableTraits<R (C::*)(A...)> {};

}  // namespace detail

template <typename T>
reflect::TypeRef TypeRefOf() {
  return detail::TypeRefFor<std::remove_cvref_t<T>>::Get();
}

// The signature of a function bound to scripts. `onObject`: called on an object (a method or an instance
// property), whose free-function form takes the object first.
template <auto F>
reflect::Signature SignatureOf(bool onObject) {
  using Tr = detail::CallableTraits<decltype(F)>;
  reflect::Signature s;
  detail::AddResults<typename Tr::Ret>(s.results);
  std::vector<reflect::TypeRef> outs = std::move(s.results);
  // A moved-from vector has unspecified contents, so it is emptied before ParamsOf appends the out
  // parameters to it.
  s.results.clear();
  detail::ParamsOf<typename Tr::Args>::Add(s, onObject && !Tr::member ? 1 : 0);
  // The result first, then out parameters in order.
  outs.insert(outs.end(), s.results.begin(), s.results.end());
  s.results = std::move(outs);
  return s;
}

template <auto... Fs>
std::vector<reflect::Signature> SignaturesOf(bool onObject) {
  return {SignatureOf<Fs>(onObject)...};
}

// A data member read and written as a field.
template <typename T>
std::vector<reflect::Signature> FieldSignature(bool setter) {
  // A setter takes the field's type as its one parameter and gives nothing; a getter is the
  // reverse.
  reflect::Signature s;
  (setter ? s.params : s.results).push_back(TypeRefOf<T>());
  return {s};
}

}  // namespace engine::lua
