#pragma once
// Skeleton files and their atlases as assets. A skeleton data asset keeps the reader that read it, so
// part packages can extend the same data later; copies share the data (it is what characters share).
#include <memory>
#include <string>
#include <string_view>

#include "engine/assets/asset.h"
#include "engine/assets/asset_decode.h"
#include "engine/skeleton/skeleton_json.h"

namespace engine::skeleton {

class SkeletonAtlasAsset : public Asset {
 public:
  explicit SkeletonAtlasAsset(std::shared_ptr<const Atlas> atlas) : atlas_(std::move(atlas)) {}
  AssetType type() const override { return AssetType::SkeletonAtlas; }
  Asset* Clone() const override { return new SkeletonAtlasAsset(atlas_); }
  const std::shared_ptr<const Atlas>& atlas() const { return atlas_; }

 private:
  std::shared_ptr<const Atlas> atlas_;
};

class SkeletonDataAsset : public Asset {
 public:
  SkeletonDataAsset(std::shared_ptr<SkeletonData> data, std::shared_ptr<SkeletonJson> reader)
      : data_(std::move(data)), reader_(std::move(reader)) {}
  AssetType type() const override { return AssetType::SkeletonData; }
  Asset* Clone() const override { return new SkeletonDataAsset(data_, reader_); }
  const std::shared_ptr<SkeletonData>& data() const { return data_; }
  const std::shared_ptr<SkeletonJson>& reader() const { return reader_; }

 private:
  std::shared_ptr<SkeletonData> data_;
  std::shared_ptr<SkeletonJson> reader_;
};

// The atlas text of docs/skeleton-atlas-format.md; page images found beside it through `load` are kept.
Asset* DecodeSkeletonAtlas(std::string_view text, const std::string& path, const AssetLookup& load, std::string& error);
// A skeleton file's JSON; the atlases it names ("atlases": paths beside it in the same bundle) are
// loaded through `load` and given to the reader first.
Asset* DecodeSkeletonData(std::string_view json, const std::string& path, const AssetLookup& load, std::string& error);

}  // namespace engine::skeleton
