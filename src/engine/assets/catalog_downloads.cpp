// Download size, dependency download and cache clearing of the catalog system.
#include <set>

#include "engine/assets/builtin_providers.h"
#include "engine/assets/bundle_cache.h"
#include "engine/assets/catalog.h"
#include "engine/assets/op_state.h"
#include "engine/net/web_request.h"

namespace engine {
namespace {

// Resolves keys without a type filter. It goes on after a miss, but `missing` keeps the first key
// not found, which the callers put in their error.
std::vector<LocationPtr> Keys(const std::vector<std::string>& keys, std::string& missing) {
  std::vector<LocationPtr> out;
  for (auto& k : keys) {
    if (auto l = Catalog::Locate(k)) out.push_back(l);
    else if (missing.empty()) missing = k;
  }
  return out;
}

// The cache folder name of a bundle; download and clearing both use it, so they agree. Without a
// recorded name it is cut from the id: "a/b/ui.bundle?v=2" gives "ui.bundle". With no '/', rfind's
// npos + 1 wraps to 0 and the whole id is kept.
std::string NameOf(const Location& l, const std::string& id) {
  auto o = l.data();
  if (o && !o->bundleName.empty()) return o->bundleName;
  std::string name = id.substr(id.rfind('/') + 1);
  return name.substr(0, name.find('?'));
}

// Depth first, a location before its dependencies. `seen` goes by pointer, so a shared dependency
// is listed once and a cycle ends. If bundles A and B both need C, the result is A, C, B.
void Collect(const LocationPtr& l, std::set<const Location*>& seen, std::vector<LocationPtr>& out) {
  if (!l || !seen.insert(l.get()).second) return;
  // Only locations with bundle options are listed, but the walk still goes through the others to
  // reach bundles below them.
  if (l->data()) out.push_back(l);
  for (auto& d : l->dependencies()) Collect(d, seen, out);
}

}  // namespace

std::vector<LocationPtr> Catalog::BundleDependencies(const std::vector<LocationPtr>& locations) {
  std::set<const Location*> seen;
  std::vector<LocationPtr> out;
  for (auto& l : locations) Collect(l, seen, out);
  return out;
}

AsyncOp Catalog::GetDownloadSize(const std::vector<std::string>& keys) {
  std::string missing;
  auto locs = Keys(keys, missing);
  if (!missing.empty()) return catalog_detail::FailedOperation("download size", "Invalid key: " + missing);
  return GetDownloadSize(locs);
}

AsyncOp Catalog::GetDownloadSize(const std::vector<LocationPtr>& locations) {
  auto bundles = BundleDependencies(locations);
  return catalog_detail::Composite("download size", {}, [bundles](const std::shared_ptr<OpState>& op) {
    int64_t total = 0;
    // A bundle whose provider is not registered adds nothing to the total.
    for (auto& b : bundles)
      if (Provider* p = GetProvider(b->providerId())) total += static_cast<int64_t>(p->DownloadSize(*b));
    catalog_detail::Complete(op, total, true, {});
  });
}

AsyncOp Catalog::DownloadDependencies(const std::vector<std::string>& keys) {
  std::string missing;
  auto locs = Keys(keys, missing);
  if (!missing.empty()) return catalog_detail::FailedOperation("download", "Invalid key: " + missing);
  return DownloadDependencies(locs);
}

// The bundle list is fixed at the call; ids, names and cache state are looked at when the
// operation runs. One request per uncached URL bundle is prepared, then all are sent together, and
// `check` completes the operation once the last has finished.
AsyncOp Catalog::DownloadDependencies(const std::vector<LocationPtr>& locations) {
  auto bundles = BundleDependencies(locations);
  return catalog_detail::Composite("download dependencies", {}, [bundles](const std::shared_ptr<OpState>& op) {
    struct Fetch {
      std::shared_ptr<net::WebRequest> request;
      uint64_t size;
    };
    auto fetches = std::make_shared<std::vector<Fetch>>();
    uint64_t total = 0;
    for (auto& b : bundles) {
      auto o = b->data();
      std::string id = TransformId(*b);
      if (!o || !IsWebAddress(id)) continue;
      std::string name = NameOf(*b, id);
      // Tested before anything is sent, so one bad name or hash fails the operation with no
      // download started.
      if (!BundleCache::IsValidName(name) || !BundleCache::IsValidName(o->hash))
        return catalog_detail::Complete(op, {}, false, "bundle name " + name + " or hash " + o->hash + " leaves its folder");
      if (BundleCache::IsCached(name, o->hash)) continue;
      auto req = net::WebRequest::Get(id);
      req->SetDownloadHandler(BundleCache::MakeDownloadHandler(name, o->hash, o->crc));
      if (o->timeout > 0) req->SetTimeout(o->timeout);
      fetches->push_back({req, o->bundleSize});
      total += o->bundleSize;
    }
    if (fetches->empty()) return catalog_detail::Complete(op, true, true, {});
    op->More().downloadTotal = total;
    // Weak, because the operation itself stores `check` as its tick; a shared pointer there would
    // keep it alive for ever.
    std::weak_ptr<OpState> weak = op;
    // Runs from the tick and from each request's completion, so it can come again after the
    // operation is done or freed; the first test makes that harmless.
    auto check = [weak, fetches] {
      auto o = weak.lock();
      if (!o || o->done || o->freed) return;
      uint64_t got = 0, want = 0;
      bool all = true;
      std::string errors;
      for (auto& f : *fetches) {
        uint64_t announced = f.request->expectedDownloadBytes();
        // The recorded size stands in until the server announces one: size 1000 with 0 announced
        // counts 1000, with 1200 announced 1200.
        want += std::max(f.size, announced);
        // A finished bundle counts at least its recorded size, so one recorded as 1000 that
        // arrived in 800 bytes still fills its share.
        got += f.request->IsDone() && f.request->result() == net::WebRequestResult::Success
                   ? std::max(f.size, f.request->downloadedBytes())
                   : f.request->downloadedBytes();
        if (!f.request->IsDone()) all = false;
        else if (f.request->result() != net::WebRequestResult::Success)
          errors += (errors.empty() ? "" : "; ") + f.request->url() + ": " + f.request->error();
      }
      o->More().downloaded = std::min(got, want);
      o->More().downloadTotal = want;
      // Waits for the rest even after a failure, so the error names each failed request.
      if (!all) return;
      if (errors.empty()) catalog_detail::Complete(o, true, true, {});
      else catalog_detail::Complete(o, {}, false, "download failed: " + errors);
    };
    op->More().tick = check;
    // Freeing the operation early stops the transfers still running.
    op->More().onFree = [fetches] {
      for (auto& f : *fetches)
        if (!f.request->IsDone()) f.request->Abort();
    };
    // Tick, free hook and completion callback are in place before Send, so a request that finishes
    // at once is still noticed.
    for (auto& f : *fetches) {
      f.request->SetCompleted([check](net::WebRequest&) { check(); });
      f.request->Send();
    }
  });
}

AsyncOp Catalog::ClearDependencyCache(const std::vector<std::string>& keys) {
  std::string missing;
  auto locs = Keys(keys, missing);
  if (!missing.empty()) return catalog_detail::FailedOperation("clear cache", "Invalid key: " + missing);
  return ClearDependencyCache(locs);
}

AsyncOp Catalog::ClearDependencyCache(const std::vector<LocationPtr>& locations) {
  auto bundles = BundleDependencies(locations);
  return catalog_detail::Composite("clear dependency cache", {}, [bundles](const std::shared_ptr<OpState>& op) {
    for (auto& b : bundles) {
      std::string name = NameOf(*b, TransformId(*b));
      // Clears by name alone, without the hash; a name that fails the check is skipped and never
      // reaches the cache.
      if (BundleCache::IsValidName(name)) BundleCache::Clear(name);
    }
    catalog_detail::Complete(op, true, true, {});
  });
}

}  // namespace engine
