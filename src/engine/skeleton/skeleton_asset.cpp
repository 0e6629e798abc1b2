/*
 * Turns the text of an atlas or of a skeleton file into an asset. Both decoders answer a fault
 * with null and a message in `error`, and otherwise return a newly allocated asset. An atlas has
 * the page images found beside it checked against its stated sizes and their pixels copied in. A
 * skeleton file has its listed atlases loaded and handed to the reader before the JSON is read,
 * because attachments look up their regions during the reading.
 */
#include "engine/skeleton/skeleton_asset.h"

#include "engine/assets/texture.h"

namespace engine::skeleton {

Asset* DecodeSkeletonAtlas(std::string_view text, const std::string& path, const AssetLookup& load, std::string& error) {
  auto atlas = ReadAtlas(text, path, error);
  if (!atlas) return nullptr;
  // Page images beside the atlas are optional (headless content may have none); one that is there must
  // have the size the atlas states.
  const std::string folder = path.substr(0, path.rfind('/') + 1);
  for (auto& page : atlas->pages) {
    if (!load) break;
    std::string why;
    // An asset of another type casts to null, so its page is skipped like an absent one and `why`
    // is dropped.
    auto* tex = dynamic_cast<Texture*>(load(folder + page.name, ResultType::Texture, why));
    if (!tex) continue;
    if (tex->width() != page.width || tex->height() != page.height) {
      error = path + ": page " + page.name + " is " + std::to_string(tex->width()) + "x" + std::to_string(tex->height()) +
              ", the atlas says " + std::to_string(page.width) + "x" + std::to_string(page.height);
      return nullptr;
    }
    page.rgba = std::make_shared<const std::vector<uint8_t>>(tex->pixels());
  }
  return new SkeletonAtlasAsset(std::move(atlas));
}

Asset* DecodeSkeletonData(std::string_view text, const std::string& path, const AssetLookup& load, std::string& error) {
  // With exceptions turned off, bad text gives a discarded value instead of a throw.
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
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the folder is empty;
    // "a/b.json" gives "a/".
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
      // An unnamed skeleton takes its file name, extension included: "a/b.json" becomes "b.json".
      data->name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    }
    return new SkeletonDataAsset(std::move(data), std::move(reader));
  } catch (const SkeletonReadError& e) {
    error = e.what();
    return nullptr;
  }
}

}  // namespace engine::skeleton
