/*
 * Connects a provider to the operation it is serving. A ProvideRequest shares ownership of the
 * OpState, so a provider can keep a copy and complete it later, with progress and results landing
 * in the same operation. Provider's own methods here are the defaults for subclasses.
 */
#include "engine/assets/provider.h"

#include "engine/assets/catalog.h"
#include "engine/assets/op_state.h"

namespace engine {

ProvideRequest::ProvideRequest(std::shared_ptr<OpState> op, LocationPtr location, ResultType type, bool wantsList)
    : op_(std::move(op)), location_(std::move(location)), type_(type), wantsList_(wantsList) {}

std::string ProvideRequest::TransformedId() const { return Catalog::TransformId(*location_); }

std::vector<std::any> ProvideRequest::DependencyResults() const {
  std::vector<std::any> out;
  for (auto& d : op_->dependencies) out.push_back(d.Result());
  return out;
}

BundleResource* ProvideRequest::FirstBundle() const {
  for (auto& d : op_->dependencies)
    if (auto* r = d.ResultValue<std::shared_ptr<BundleResource>>(); r && *r) return r->get();
  // The pointer found above is not owning: it is good only while the dependency still holds its
  // result.
  return nullptr;
}

void ProvideRequest::SetProgress(float percent) const { op_->percent = percent; }

void ProvideRequest::SetDownload(uint64_t downloaded, uint64_t total) const {
  // More() allocates the extras on first use, so operations that never report a download do
  // without them.
  auto& more = op_->More();
  more.downloaded = downloaded;
  more.downloadTotal = total;
}

void ProvideRequest::Complete(std::any result, bool succeeded, std::string error) const {
  catalog_detail::Complete(op_, std::move(result), succeeded, std::move(error));
}

void ProvideRequest::CompleteWithObject(Object* object) const {
  catalog_detail::CompleteWithObject(op_, Ref<Object>(object));
}

bool ProvideRequest::completed() const { return op_->done; }

bool Provider::CanProvide(ResultType, const Location&) const { return true; }
void Provider::Release(const Location&, const std::any&) {}
// A provider that overrides only Release receives the object as a Ref<Object> inside the any, and
// must cast to exactly that type.
void Provider::ReleaseObject(const Location& location, const Ref<Object>& object) { Release(location, std::any(object)); }
uint64_t Provider::DownloadSize(const Location&) const { return 0; }

}  // namespace engine
