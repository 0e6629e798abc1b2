/*
 * Prints the two components as an integer tuple, without decimals.
 */
#include "engine/core/math/vector2_int.h"

#include "engine/core/math/string_detail.h"

namespace engine {

std::string Vector2Int::ToString() const { return math_detail::IntTuple({x, y}); }

}  // namespace engine
