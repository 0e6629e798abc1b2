#pragma once
// The reader of our JSON skeleton format (docs/skeleton-format.md). It is kept with the data it read, so
// that part packages can later bring an extra atlas, skins built into the existing data, linked meshes
// resolved against them, and deform keys added to existing animations.
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/skeleton/skeleton_data.h"

namespace engine::skeleton {

// What is wrong and where: "file: item: why".
class SkeletonReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SkeletonJson {
 public:
  explicit SkeletonJson(std::string file) : file_(std::move(file)) {}
  const std::string& file() const { return file_; }

  // Regions are looked up in the atlases added, in order; with none, attachments have no region.
  void AddAtlas(std::shared_ptr<const Atlas> atlas) { atlases_.push_back(std::move(atlas)); }
  const std::vector<std::shared_ptr<const Atlas>>& atlases() const { return atlases_; }

  // Throw SkeletonReadError.
  std::shared_ptr<SkeletonData> Read(std::string_view text);
  std::shared_ptr<SkeletonData> Read(const nlohmann::json& root);
  // One skin object ("name", "attachments" per slot, "bones") over `data`; linked meshes are collected
  // for ResolveLinkedMeshes. The skin is returned, not added to the data.
  std::shared_ptr<Skin> ReadSkin(const nlohmann::json& skin, SkeletonData& data);
  void ResolveLinkedMeshes(SkeletonData& data);
  // Forgets linked meshes collected by a skin that failed to build.
  void DiscardLinkedMeshes() { linked_.clear(); }
  // Deform timelines (per skin, slot and attachment) added to the animation `animation` of `data`,
  // extending its duration to the last key. A skin the data lacks is skipped with a warning
  // "[deform] Skin not found: NAME"; a missing slot or attachment throws.
  void ReadDeform(const nlohmann::json& deform, SkeletonData& data, const std::string& animation);
  // Warnings of the last calls.
  std::vector<std::string>& warnings() { return warnings_; }

 private:
  struct LinkedMesh {
    std::shared_ptr<MeshAttachment> mesh;
    std::string skin;  // empty: the default skin
    int slot;
    std::string parent;
  };
  [[noreturn]] void Fail(const std::string& item, const std::string& why) const;
  std::shared_ptr<Attachment> ReadAttachment(const nlohmann::json& j, const SkeletonData& data, const std::string& skin,
                                             int slot, const std::string& name);
  void FindRegion(Attachment& a, const std::string& item);
  void ReadAnimation(const nlohmann::json& j, const std::string& name, SkeletonData& data);
  float AddDeform(const nlohmann::json& deform, SkeletonData& data, Animation& animation, bool warnMissingSkin);

  std::string file_;
  std::vector<std::shared_ptr<const Atlas>> atlases_;
  std::vector<LinkedMesh> linked_;
  std::vector<std::string> warnings_;
};

}  // namespace engine::skeleton
