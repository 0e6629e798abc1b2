/*
 * Keeps a part package's packed bytes and parses them on the first request, remembering failures
 * as well, so the byte fields must be final before a getter is called.
 */
#include "host/character/skeleton_json_data_split.h"

#include "host/net/lzma_sdk.h"

namespace Common::Utils {

// Copies the bytes and shares the atlas; the parsed JSON and the tried flags stay behind, so the
// clone parses for itself.
engine::Asset* SkeletonJsonDataSplit::Clone() const {
  auto* c = new SkeletonJsonDataSplit();
  c->skinByte = skinByte;
  c->animationsDeformByte = animationsDeformByte;
  c->atlasAsset = atlasAsset;
  return c;
}

std::optional<nlohmann::json> SkeletonJsonDataSplit::Byte2Data(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return std::nullopt;
  try {
    Bytes text = LZMASDK::DecompressMemoryZMA(bytes);
    // Bad JSON gives a discarded value here, while a failed unpacking throws and is caught below.
    auto j = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded()) return std::nullopt;
    return j;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

const nlohmann::json* SkeletonJsonDataSplit::GetSkin() {
  if (!skinsTried_) {
    skinsTried_ = true;
    skins = Byte2Data(skinByte);
    if (skins && !skins->is_array()) skins.reset();
  }
  // Points into this package, so it is valid only while the package lives.
  return skins ? &*skins : nullptr;
}

const nlohmann::json* SkeletonJsonDataSplit::GetAnimationsDeform() {
  if (!deformTried_) {
    deformTried_ = true;
    animationsDeform = Byte2Data(animationsDeformByte);
    if (animationsDeform && !animationsDeform->is_object()) animationsDeform.reset();
  }
  return animationsDeform ? &*animationsDeform : nullptr;
}

}  // namespace Common::Utils
