#pragma once
// The asynchronous bundle and asset loads of the direct-bundle manager. Each advances when its task steps
// it, once a frame: it does its work and holds at progress 0.9 until it is allowed to complete, as the
// engine's own asynchronous requests do; then it is done.
#include <memory>
#include <string>

#include "engine/assets/asset.h"
#include "engine/assets/bundle.h"
#include "engine/core/object.h"

namespace Common::Utils {

class AsyncLoadRequest {
 public:
  virtual ~AsyncLoadRequest() = default;
  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  bool allowCompletion = false;
  const std::string& error() const { return error_; }
  // One frame's work.
  void Step();

 protected:
  virtual void Work() = 0;
  std::string error_;

 private:
  float progress_ = 0;
  bool worked_ = false;
  bool done_ = false;
};

class BundleCreateRequest : public AsyncLoadRequest {
 public:
  explicit BundleCreateRequest(std::string path, std::string name) : path_(std::move(path)), name_(std::move(name)) {}
  ~BundleCreateRequest() override;
  // The bundle once done (nothing when the file did not load); taking it makes the caller its owner.
  engine::Bundle* TakeBundle();
  engine::Bundle* bundle() const { return bundle_.get(); }

 protected:
  void Work() override;

 private:
  std::string path_;
  std::string name_;
  engine::Ref<engine::Bundle> bundle_;
  bool taken_ = false;
};

class AssetLoadRequest : public AsyncLoadRequest {
 public:
  AssetLoadRequest(engine::Bundle* bundle, std::string entryPath) : bundle_(bundle), entryPath_(std::move(entryPath)) {}
  engine::Asset* asset() const { return asset_.get(); }

 protected:
  void Work() override;

 private:
  engine::Ref<engine::Bundle> bundle_;
  std::string entryPath_;
  engine::Ref<engine::Asset> asset_;
};

}  // namespace Common::Utils
