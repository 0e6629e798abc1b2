// The skeleton asset kinds: skeleton files (JSON, or packed in the scrambled LZMA memory form), their
// atlases, and part packages.
#include <nlohmann/json.hpp>
#include <tuple>

#include "engine/assets/asset_types.h"
#include "engine/skeleton/skeleton_asset.h"
#include "host/character/skeleton_json_data_split.h"
#include "host/common/base64.h"
#include "host/net/lzma_sdk.h"

namespace Common::Utils {
namespace {

using engine::Asset;
using engine::AssetSource;

// Decides by the first character that is not white space; empty or blank bytes count as not JSON
// and go on to the unpacker.
bool LooksLikeJson(std::string_view b) {
  for (char c : b) {
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
    return c == '{';
  }
  return false;
}

std::unique_ptr<Asset> DecodeSkeleton(const AssetSource& src, std::string& error) {
  // std::tie binds references, so the three names stand for the source's own members and nothing
  // is copied.
  const auto& [entry, path, load] = std::tie(src.entry, src.path, src.load);
  if (LooksLikeJson(entry.bytes))
    return std::unique_ptr<Asset>(engine::skeleton::DecodeSkeletonData(entry.bytes, path, load, error));
  // Must outlive the decoding below, which reads it through a string view.
  Bytes text;
  try {
    text = LZMASDK::DecompressMemoryZMA(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(entry.bytes.data()), entry.bytes.size()));
  } catch (const std::exception& e) {
    // Bytes of neither form end up here, because whatever does not look like JSON is handed to the
    // unpacker, so the message names both forms.
    error = path + ": neither skeleton JSON nor its packed form: " + e.what();
    return nullptr;
  }
  return std::unique_ptr<Asset>(engine::skeleton::DecodeSkeletonData(
      std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), path, load, error));
}

std::unique_ptr<Asset> DecodeAtlas(const AssetSource& src, std::string& error) {
  return std::unique_ptr<Asset>(engine::skeleton::DecodeSkeletonAtlas(src.entry.bytes, src.path, src.load, error));
}

// The reverse of SkeletonJsonDataSplit::Byte2Data: JSON to text, text to bytes, bytes to the
// packed form.
Bytes Pack(const nlohmann::json& j) {
  std::string text = j.dump();
  Bytes bytes(text.begin(), text.end());
  return LZMASDK::CompressMemoryLZMA(bytes);
}

// Works in stages: Base64 fields, then plain fields, then a trial unpacking of the result, and the
// atlas last. A failing stage sets the error, starting with the path, and gives null, so a
// half-filled package does not get out.
std::unique_ptr<Asset> DecodePackage(const AssetSource& src, std::string& error) {
  const auto& [entry, path, load] = std::tie(src.entry, src.path, src.load);
  // Parsing without exceptions gives a discarded value on bad text, which is no object either, so
  // broken JSON and a top-level list share one error.
  auto j = nlohmann::json::parse(entry.bytes, nullptr, false);
  if (!j.is_object()) {
    error = path + ": a part package is one JSON object";
    return nullptr;
  }
  auto pkg = std::make_unique<SkeletonJsonDataSplit>();
  try {
    for (const char* key : {"skinByte", "animationsDeformByte"}) {
      if (!j.contains(key)) continue;
      // Thrown only to reach the handler below, which puts the path in front of the message.
      if (!j[key].is_string()) throw std::runtime_error(std::string("\"") + key + "\" must be Base64 text");
      (key[0] == 's' ? pkg->skinByte : pkg->animationsDeformByte) = Base64::Decode(j[key].get<std::string>());
    }
    // The plain source form: packed here, so a package read at run time is always the packed one.
    if (j.contains("skins")) {
      if (!j["skins"].is_array()) throw std::runtime_error("\"skins\" must be a list of skins");
      // Runs after the Base64 fields are read, so when an asset has both forms the plain one
      // replaces the packed one.
      pkg->skinByte = Pack(j["skins"]);
    }
    if (j.contains("deform")) {
      if (!j["deform"].is_object()) throw std::runtime_error("\"deform\" must be an object of animations");
      pkg->animationsDeformByte = Pack(j["deform"]);
    }
  } catch (const std::exception& e) {
    error = path + ": " + e.what();
    return nullptr;
  }
  // Unpacks through the same getter that merging uses, so bad bytes are reported while loading the
  // asset and not when a character needs it. A package without skin bytes skips the check.
  if (!pkg->skinByte.empty()) {
    const nlohmann::json* skins = pkg->GetSkin();
    if (!skins) {
      error = path + ": the skins do not unpack to a list";
      return nullptr;
    }
    // Merging looks skins up by name, so each entry must have one; the message gives the index,
    // counted from 0.
    for (size_t i = 0; i < skins->size(); ++i)
      if (!(*skins)[i].is_object() || !(*skins)[i].contains("name") || !(*skins)[i]["name"].is_string()) {
        error = path + ": skin " + std::to_string(i) + " needs a \"name\"";
        return nullptr;
      }
  }
  if (!pkg->animationsDeformByte.empty() && !pkg->GetAnimationsDeform()) {
    error = path + ": the deform keys do not unpack to an object";
    return nullptr;
  }
  // A missing or null entry is allowed and leaves the package without an atlas.
  if (j.contains("atlasAsset") && !j["atlasAsset"].is_null()) {
    if (!j["atlasAsset"].is_string()) {
      error = path + ": \"atlasAsset\" must be the path of an atlas";
      return nullptr;
    }
    // The atlas path is relative to the package: "a/b/x.Asset" gives "a/b/". Without a slash,
    // rfind gives npos, adding 1 wraps it to 0, and the folder is empty.
    const std::string folder = path.substr(0, path.rfind('/') + 1);
    std::string why;
    // The cast gives null both for a failed load and for an asset of another type, so one test
    // covers both.
    auto* atlas = dynamic_cast<engine::skeleton::SkeletonAtlasAsset*>(
        load(folder + j["atlasAsset"].get<std::string>(), engine::ResultType::SkeletonAtlas, why));
    if (!atlas) {
      error = path + ": atlas " + j["atlasAsset"].get<std::string>() + ": " + why;
      return nullptr;
    }
    pkg->atlasAsset = atlas->atlas();
  }
  return pkg;
}

// Each of the three registrations ties a type number and a file ending to a decoder; cppType has
// to name the class that the decoder really produces, as the atlas cast in DecodePackage shows.
const engine::AssetTypeRegistration kSkeleton{{.number = engine::AssetType::SkeletonData,
                                                .name = "SkeletonData",
                                                .endings = {"skeleton"},
                                                .decode = DecodeSkeleton,
                                                .cppType = typeid(engine::skeleton::SkeletonDataAsset)}};
const engine::AssetTypeRegistration kAtlas{{.number = engine::AssetType::SkeletonAtlas,
                                             .name = "SkeletonAtlas",
                                             .endings = {"atlas"},
                                             .decode = DecodeAtlas,
                                             .cppType = typeid(engine::skeleton::SkeletonAtlasAsset)}};
const engine::AssetTypeRegistration kPackage{{.number = engine::AssetType::SkinPackage,
                                               .name = "SkinPackage",
                                               .endings = {"Asset"},
                                               .decode = DecodePackage,
                                               .cppType = typeid(SkeletonJsonDataSplit)}};

}  // namespace
}  // namespace Common::Utils
