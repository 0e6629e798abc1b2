#pragma once
// Numbers read from outside JSON (settings, device profiles, templates, server replies) with range
// checks: a value that does not fit the target type is refused, never wrapped or converted with
// undefined behaviour. Integers must be whole; floating-point targets must be finite.
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace engine {

template <typename T>
  requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>)
std::optional<T> JsonNumber(const nlohmann::json& j) {
  using L = std::numeric_limits<T>;
  if constexpr (std::is_integral_v<T>) {
    if (j.is_number_unsigned()) {
      const auto v = j.get<unsigned long long>();
      if (v > static_cast<unsigned long long>(L::max())) return std::nullopt;
      return static_cast<T>(v);
    }
    if (j.is_number_integer()) {
      const auto v = j.get<long long>();
      if constexpr (std::is_unsigned_v<T>) {
        if (v < 0 || static_cast<unsigned long long>(v) > static_cast<unsigned long long>(L::max())) return std::nullopt;
      } else {
        if (v < static_cast<long long>(L::min()) || v > static_cast<long long>(L::max())) return std::nullopt;
      }
      return static_cast<T>(v);
    }
    if (j.is_number_float()) {
      const double d = j.get<double>();
      // 2^digits is exact in a double, unlike max(), which may round up past the range.
      const double upper = std::ldexp(1.0, L::digits);
      const double lower = std::is_signed_v<T> ? -upper : 0.0;
      if (!std::isfinite(d) || std::floor(d) != d || d < lower || d >= upper) return std::nullopt;
      return static_cast<T>(d);
    }
    return std::nullopt;
  } else {
    if (!j.is_number()) return std::nullopt;
    const double d = j.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(L::max())) return std::nullopt;
    return static_cast<T>(d);
  }
}

// As JsonNumber, throwing std::range_error that names what was expected.
template <typename T>
T JsonNumberOrThrow(const nlohmann::json& j) {
  if (auto v = JsonNumber<T>(j)) return *v;
  if (!j.is_number()) throw std::range_error("a number is expected, got " + std::string(j.type_name()));
  if constexpr (std::is_integral_v<T>)
    throw std::range_error("a whole number from " + std::to_string(std::numeric_limits<T>::min()) + " to " +
                           std::to_string(std::numeric_limits<T>::max()) + " is expected, got " + j.dump());
  else throw std::range_error("a finite number is expected, got " + j.dump());
}

// What templates and settings read: numbers with range checks, anything else as the JSON library does.
template <typename T>
T FromJson(const nlohmann::json& j) {
  if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) return JsonNumberOrThrow<T>(j);
  else if constexpr (std::is_enum_v<T>) return static_cast<T>(JsonNumberOrThrow<std::underlying_type_t<T>>(j));
  else return j.get<T>();
}

}  // namespace engine
