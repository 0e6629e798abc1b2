#include "engine/skeleton/skeleton_asset.h"

namespace engine::skeleton {

Asset* DecodeSkeletonAtlas(std::string_view text, const std::string& path, std::string& error) {
  auto atlas = ReadAtlas(text, path, error);
  return atlas ? new SkeletonAtlasAsset(std::move(atlas)) : nullptr;
}

Asset* DecodeSkeletonData(std::string_view text, const std::string& path, const AssetLookup& load, std::string& error) {
  nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
  if (root.is_discarded()) {
    error = path + ": not JSON";
    return nullptr;
  }
  auto reader = std::make_shared<SkeletonJson>(path);
  if (root.is_object() && root.contains("atlases")) {
    const auto& list = root["atlases"];
    if (!list.is_array()) {
      error = path + ": \"atlases\" must be a list of atlas paths";
      return nullptr;
    }
    const std::string folder = path.substr(0, path.rfind('/') + 1);
    for (auto& a : list) {
      if (!a.is_string()) {
        error = path + ": \"atlases\" must be a list of atlas paths";
        return nullptr;
      }
      std::string why;
      auto* atlas = dynamic_cast<SkeletonAtlasAsset*>(load(folder + a.get<std::string>(), ResultType::SkeletonAtlas, why));
      if (!atlas) {
        error = path + ": atlas " + a.get<std::string>() + ": " + why;
        return nullptr;
      }
      reader->AddAtlas(atlas->atlas());
    }
  }
  try {
    auto data = reader->Read(root);
    if (data->name.empty()) {
      size_t slash = path.rfind('/');
      data->name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    }
    return new SkeletonDataAsset(std::move(data), std::move(reader));
  } catch (const SkeletonReadError& e) {
    error = e.what();
    return nullptr;
  }
}

}  // namespace engine::skeleton
