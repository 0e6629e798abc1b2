/*
 * The printed extents are half the box's full size.
 */
#include "engine/core/math/bounds.h"

namespace engine {

std::string Bounds::ToString() const { return "Center: " + center.ToString() + ", Extents: " + extents.ToString(); }

}  // namespace engine
