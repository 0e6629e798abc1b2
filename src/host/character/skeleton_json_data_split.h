#pragma once
// A part package: skins of one or more variants in the skeleton format, the deform keys the model's
// animations need for them, and the atlas of their images. Stored packed (scrambled LZMA memory form,
// Base64 in the asset) or, in a content source tree, as plain JSON that `hearth pack` checks.
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>

#include "engine/assets/asset.h"
#include "engine/skeleton/atlas.h"
#include "host/common/bytes.h"

namespace Common::Utils {

class SkeletonJsonDataSplit : public engine::Asset {
 public:
  engine::AssetType type() const override { return engine::AssetType::SkinPackage; }
  engine::Asset* Clone() const override;

  Bytes skinByte;
  Bytes animationsDeformByte;
  std::shared_ptr<const engine::skeleton::Atlas> atlasAsset;  // may be none

  // The parsed skins list; null when skinByte is empty, cannot be unpacked or parsed, or is no list.
  const nlohmann::json* GetSkin();
  // The parsed deform map; null on the same conditions or when it is no object.
  const nlohmann::json* GetAnimationsDeform();
  // Unpacks and parses packed JSON; null (discarded) on any error.
  static std::optional<nlohmann::json> Byte2Data(std::span<const uint8_t> bytes);

  // Made on first request.
  std::optional<nlohmann::json> skins;
  std::optional<nlohmann::json> animationsDeform;

 private:
  bool skinsTried_ = false, deformTried_ = false;
};

}  // namespace Common::Utils
