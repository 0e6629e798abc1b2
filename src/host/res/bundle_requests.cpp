#include "host/res/bundle_requests.h"

namespace Common::Utils {

void AsyncLoadRequest::Step() {
  if (done_) return;
  if (!worked_) {
    worked_ = true;
    Work();
    progress_ = 0.9f;
    return;
  }
  if (allowCompletion) {
    progress_ = 1.f;
    done_ = true;
  }
}

BundleCreateRequest::~BundleCreateRequest() {
  if (taken_) return;
  if (engine::Bundle* b = bundle_.get()) {
    b->Unload(true);
    delete b;
  }
}

void BundleCreateRequest::Work() {
  engine::Bundle* b = engine::Bundle::LoadFromFile(path_, 0, error_);
  if (b) b->SetName(name_);
  bundle_ = b;
}

engine::Bundle* BundleCreateRequest::TakeBundle() {
  taken_ = true;
  return bundle_.get();
}

void AssetLoadRequest::Work() {
  engine::Bundle* b = bundle_.get();
  if (!b) {
    error_ = "the bundle is gone";
    return;
  }
  asset_ = b->LoadAsset(entryPath_, engine::ResultType::Any, error_);
}

}  // namespace Common::Utils
