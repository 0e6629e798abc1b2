#pragma once
// The copy an instantiating load hands to each callback: a new scene object for an object template,
// a duplicate for any other asset.
#include "engine/core/object.h"

namespace Common::Utils {

// Throws std::invalid_argument for nothing to copy (a failed load), std::runtime_error for a template
// that does not build or an object that cannot be copied.
engine::Object* MakeInstanceCopy(engine::Object* original);

}  // namespace Common::Utils
