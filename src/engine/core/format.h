/*
 * Turns a typed argument list into two parallel arrays, one of appender functions and one of
 * argument addresses, so that a single non-template loop can do the formatting. The AppendArg
 * overloads decide how each type is printed, and a type with a suitable ToString joins in without
 * an overload of its own.
 */
#pragma once
// "{0}"-style placeholder formatting, the form of every fixed log line of the host.
#include <concepts>
#include <string>
#include <string_view>
#include <type_traits>

namespace engine {

namespace detail {
inline void AppendArg(std::string& out, std::string_view v) { out.append(v); }
// A null pointer prints as nothing, since building a string from it would be undefined.
inline void AppendArg(std::string& out, const char* v) { out.append(v ? v : ""); }
inline void AppendArg(std::string& out, const std::string& v) { out.append(v); }
inline void AppendArg(std::string& out, bool v) { out.append(v ? "True" : "False"); }
inline void AppendArg(std::string& out, char v) { out.push_back(v); }
// bool and char are excluded to keep their own forms; other integers print as numbers, so a
// uint8_t of 65 gives "65", not "A".
template <std::integral T>
  requires(!std::same_as<T, bool> && !std::same_as<T, char>)
void AppendArg(std::string& out, T v) { out.append(std::to_string(v)); }
void AppendArg(std::string& out, double v);
// Widening shows the float's exact value at double precision: 0.1f prints as 0.10000000149011612.
inline void AppendArg(std::string& out, float v) { AppendArg(out, static_cast<double>(v)); }
template <typename T>
  requires requires(const T& t) { { t.ToString() } -> std::convertible_to<std::string>; }
void AppendArg(std::string& out, const T& v) { out.append(v.ToString()); }

void FormatInto(std::string& out, std::string_view fmt, void (*const* appenders)(std::string&, const void*),
                const void* const* args, size_t count);
// T must be the type whose address was stored, as nothing checks the cast. A string literal
// arrives as a char array and decays to the const char* overload.
template <typename T>
void AppendErased(std::string& out, const void* p) { AppendArg(out, *static_cast<const T*>(p)); }
}  // namespace detail

// Replaces {N} with the N-th argument; "{{" and "}}" stand for one brace; an unknown index stays as written.
template <typename... Args>
std::string Format(std::string_view fmt, const Args&... args) {
  std::string out;
  out.reserve(fmt.size() + 16 * sizeof...(Args));
  // Arrays of length zero are not allowed, hence the separate branch; it still has to run so that
  // "{{" becomes "{".
  if constexpr (sizeof...(Args) == 0) {
    detail::FormatInto(out, fmt, nullptr, nullptr, 0);
  } else {
    void (*const appenders[])(std::string&, const void*) = {&detail::AppendErased<Args>...};
    // Addresses only, no copies: the arguments outlive the call that uses them.
    const void* const ptrs[] = {static_cast<const void*>(&args)...};
    detail::FormatInto(out, fmt, appenders, ptrs, sizeof...(Args));
  }
  return out;
}

}  // namespace engine
