#pragma once
// What the callbacks of a load of a C++ asset class receive. The result type such a load asks for is
// the engine's trait engine::ResultTypeOf<T>() (engine/assets/asset_types.h).
#include <type_traits>

#include "engine/assets/asset.h"
#include "engine/assets/asset_types.h"

namespace Common::Utils {

// A template's copy is a scene object, so callbacks of template loads take any engine object; every
// other asset's copy has the asset's own class.
template <typename T>
using LoadedAs = std::conditional_t<std::is_same_v<T, engine::TemplateAsset>, engine::Object, T>;

}  // namespace Common::Utils
