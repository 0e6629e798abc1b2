/*
 * Builds the text form of an integer vector from its components.
 */
#include "engine/core/math/vector3_int.h"

#include "engine/core/math/string_detail.h"

namespace engine {

std::string Vector3Int::ToString() const { return math_detail::IntTuple({x, y, z}); }

}  // namespace engine
