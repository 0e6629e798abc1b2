/*
 * Lets nlohmann::json convert template values straight into math types. The library finds these
 * from_json overloads by argument-dependent lookup, so they must stay in the namespace of the
 * types. Each overload passes a position, a key and a fallback per component to JsonComponent,
 * which accepts either form.
 */
#pragma once
// JSON forms of the math types in templates: arrays ([x, y, z]) or objects ({"x": .., "y": ..}).
#include <nlohmann/json.hpp>

#include "engine/core/json_number.h"
#include "engine/core/math/color.h"
#include "engine/core/math/quaternion.h"
#include "engine/core/math/rect.h"
#include "engine/core/math/vector2.h"
#include "engine/core/math/vector3.h"
#include "engine/core/math/vector4.h"

namespace engine {

namespace detail {
// A component that is absent takes the fallback, so [1, 2] read as a Vector3 gives (1, 2, 0);
// surplus elements and unknown keys are ignored.
inline float JsonComponent(const nlohmann::json& j, size_t index, const char* name, float fallback) {
  if (j.is_array()) return index < j.size() ? JsonNumberOrThrow<float>(j[index]) : fallback;
  if (j.is_object()) {
    auto it = j.find(name);
    return it == j.end() ? fallback : JsonNumberOrThrow<float>(*it);
  }
  // Null, strings and bare numbers end here, even when every component has a fallback.
  throw nlohmann::json::type_error::create(302, "a vector must be an array or an object", &j);
}
}  // namespace detail

inline void from_json(const nlohmann::json& j, Vector2& v) {
  v = Vector2(detail::JsonComponent(j, 0, "x", 0), detail::JsonComponent(j, 1, "y", 0));
}
inline void from_json(const nlohmann::json& j, Vector3& v) {
  v = Vector3(detail::JsonComponent(j, 0, "x", 0), detail::JsonComponent(j, 1, "y", 0), detail::JsonComponent(j, 2, "z", 0));
}
inline void from_json(const nlohmann::json& j, Vector4& v) {
  v = Vector4(detail::JsonComponent(j, 0, "x", 0), detail::JsonComponent(j, 1, "y", 0), detail::JsonComponent(j, 2, "z", 0),
              detail::JsonComponent(j, 3, "w", 0));
}
// Alpha falls back to 1, so a colour written with three components is opaque.
inline void from_json(const nlohmann::json& j, Color& c) {
  c = Color(detail::JsonComponent(j, 0, "r", 0), detail::JsonComponent(j, 1, "g", 0), detail::JsonComponent(j, 2, "b", 0),
            detail::JsonComponent(j, 3, "a", 1));
}
// A rotation is written as Euler angles in degrees.
inline void from_json(const nlohmann::json& j, Quaternion& q) {
  // The x, y and z keys are angles here, not quaternion components, and a w key is not read.
  q = Quaternion::Euler(detail::JsonComponent(j, 0, "x", 0), detail::JsonComponent(j, 1, "y", 0),
                        detail::JsonComponent(j, 2, "z", 0));
}
inline void from_json(const nlohmann::json& j, Rect& r) {
  r = Rect{detail::JsonComponent(j, 0, "x", 0), detail::JsonComponent(j, 1, "y", 0), detail::JsonComponent(j, 2, "width", 0),
           detail::JsonComponent(j, 3, "height", 0)};
}

}  // namespace engine
