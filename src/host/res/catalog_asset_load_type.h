#pragma once
// The two load kinds: callbacks receive the asset itself, or each its own new copy of it.
#include <cstdint>

namespace Common::Utils {

enum class CatalogAssetLoadType : int32_t {
  LoadAsset = 0,
  LoadAssetInstantiate = 1,
};

}  // namespace Common::Utils
