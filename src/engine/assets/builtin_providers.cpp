/*
 * Answers catalog requests with loaded bundles, assets taken out of them, JSON values or text. A
 * provider turns the location's transformed id into a source, loads from it and completes the
 * request with a result or a reason. Bundles come from a file, from memory after a fetch, or
 * through the cache when the options carry a hash; asset and scene requests load from the
 * request's first bundle. Fetch callbacks hold their own copy of the request, because they run
 * after Provide has returned.
 */
#include "engine/assets/builtin_providers.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/assets/bundle.h"
#include "engine/assets/bundle_cache.h"
#include "engine/assets/catalog.h"
#include "engine/assets/package.h"
#include "engine/core/json_depth.h"
#include "engine/core/log.h"
#include "engine/net/web_request.h"

namespace engine {

using nlohmann::json;

Bundle* LoadedBundle::GetAssetBundle() { return bundle_.get(); }

// Deletes the assets before the bundle that made them. Clearing the ref makes a second call do
// nothing, which matters because the destructor calls this again after an explicit Unload.
void LoadedBundle::Unload() {
  if (Bundle* b = bundle_.get()) {
    b->Unload(true);
    delete b;
  }
  bundle_ = nullptr;
}

// Searching backwards from position 0 can match only at the start, so this is a prefix test; case
// matters.
bool IsWebAddress(const std::string& id) { return id.rfind("http://", 0) == 0 || id.rfind("https://", 0) == 0; }

std::optional<std::string> FilePathOf(const std::string& id, std::string& error) {
  std::string path = id.rfind("file://", 0) == 0 ? id.substr(7) : id;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (path.compare(start, end - start, "..") == 0) {
      error = "the location id " + id + " leaves its folder";
      return std::nullopt;
    }
    start = end + 1;
  }
  // An embedded NUL would cut the name short once it reaches the system as a C string.
  if (path.empty() || path.find('\0') != std::string::npos) {
    error = "the location id \"" + id + "\" is no file path";
    return std::nullopt;
  }
  return path;
}

namespace {

std::optional<std::string> ReadFile(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return std::nullopt;
  }
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Fetches a file or URL as bytes, then hands them on. URL fetches finish in a later frame.
void FetchBytes(const ProvideRequest& request, std::function<void(std::string bytes)> done) {
  std::string id = request.TransformedId();
  if (IsWebAddress(id)) {
    auto req = net::WebRequest::Get(id);
    ProvideRequest r = request;
    req->SetCompleted([r, done](net::WebRequest& w) {
      // A request that was completed while the fetch was under way must not be completed a second
      // time.
      if (r.completed()) return;
      if (w.result() != net::WebRequestResult::Success) {
        r.Complete({}, false, "cannot fetch " + w.url() + ": " + w.error());
        return;
      }
      done(w.text());
    });
    req->Send();
    return;
  }
  std::string error;
  auto path = FilePathOf(id, error);
  if (!path) return request.Complete({}, false, error);
  auto bytes = ReadFile(*path, error);
  if (!bytes) return request.Complete({}, false, error);
  done(std::move(*bytes));
}

class BundleProvider : public Provider {
 public:
  std::string id() const override { return providers::kBundle; }

  void Provide(const ProvideRequest& request) override {
    std::string id = request.TransformedId();
    auto options = request.location()->data();
    // Zero means no CRC check, for a bundle without options as for one whose catalog entry records
    // none.
    uint32_t crc = options ? options->crc : 0;
    if (!IsWebAddress(id)) {
      std::string error;
      auto path = FilePathOf(id, error);
      if (!path) return request.Complete({}, false, error);
      Bundle* b = Bundle::LoadFromFile(*path, crc, error);
      if (!b) return request.Complete({}, false, error);
      return Done(request, b);
    }
    std::string name = BundleName(id, options.get());
    if (!options || options->hash.empty()) {
      // No version to cache it under: the bundle is kept in memory only.
      auto req = net::WebRequest::Get(id);
      req->SetDownloadHandler(std::make_unique<net::DownloadHandlerBundle>());
      ProvideRequest r = request;
      req->SetCompleted([r, crc](net::WebRequest& w) {
        if (r.completed()) return;
        if (w.result() != net::WebRequestResult::Success)
          return r.Complete({}, false, "cannot fetch bundle " + w.url() + ": " + w.error());
        std::string error;
        Bundle* b = Bundle::LoadFromMemory(w.bytes(), crc, error);
        if (!b) return r.Complete({}, false, error);
        Done(r, b);
      });
      req->Send();
      return;
    }
    // Both strings become folder names in the cache, so they are checked before any cache path is
    // built from them.
    if (!BundleCache::IsValidName(name) || !BundleCache::IsValidName(options->hash))
      return request.Complete({}, false, "bundle name " + name + " or hash " + options->hash + " leaves its folder");
    // Called without a CRC, this asks only whether the version is there; LoadCached decides
    // whether the file's CRC is checked.
    if (BundleCache::IsCached(name, options->hash)) return LoadCached(request, name, *options);
    auto req = net::WebRequest::Get(id);
    req->SetDownloadHandler(BundleCache::MakeDownloadHandler(name, options->hash, options->crc));
    if (options->timeout > 0) req->SetTimeout(options->timeout);
    ProvideRequest r = request;
    // The callback outlives this call, so it takes a copy of the options. The handler has written
    // the body into the cache by then, and a fresh download is opened through LoadCached just like
    // an old one.
    auto opts = *options;
    req->SetCompleted([r, name, opts](net::WebRequest& w) {
      if (r.completed()) return;
      if (w.result() != net::WebRequestResult::Success)
        return r.Complete({}, false, "cannot fetch bundle " + w.url() + ": " + w.error());
      LoadCached(r, name, opts);
    });
    req->Send();
  }

  void Release(const Location&, const std::any& result) override {
    // any_cast matches only the exact stored type. Done therefore stores a pointer to the base
    // class; storing a shared_ptr to LoadedBundle would make this cast give null and the bundle
    // would stay loaded.
    if (auto* r = std::any_cast<std::shared_ptr<BundleResource>>(&result); r && *r) (*r)->Unload();
  }

  // Counts only what a load would still fetch: zero without options, for a local file or for a
  // version already cached, otherwise the size recorded in the catalog.
  uint64_t DownloadSize(const Location& location) const override {
    auto options = location.data();
    if (!options) return 0;
    std::string id = Catalog::TransformId(location);
    if (!IsWebAddress(id)) return 0;
    std::string name = BundleName(id, options.get());
    if (BundleCache::IsCached(name, options->hash)) return 0;
    return options->bundleSize;
  }

  static std::string BundleName(const std::string& id, const BundleRequestOptions* options) {
    if (options && !options->bundleName.empty()) return options->bundleName;
    // Takes the last segment without its query: "ui/main.bundle?v=2" gives "main.bundle". With no
    // slash, npos + 1 wraps to 0 and the whole id is used.
    std::string name = id.substr(id.rfind('/') + 1);
    return name.substr(0, name.find('?'));
  }

 private:
  static void LoadCached(const ProvideRequest& request, const std::string& name, const BundleRequestOptions& o) {
    auto path = BundleCache::PathOf(name, o.hash);
    // Preset for the case where PathOf gives no path; LoadFromFile replaces it with its own reason
    // when opening fails.
    std::string error = "bundle " + name + " is not in the cache";
    Bundle* b = path ? Bundle::LoadFromFile(*path, o.useCrcForCachedBundle ? o.crc : 0, error) : nullptr;
    if (!b) {
      // A damaged cached copy is dropped so the next load fetches it again.
      BundleCache::Clear(name, o.hash);
      return request.Complete({}, false, error);
    }
    Done(request, b);
  }
  static void Done(const ProvideRequest& request, Bundle* b) {
    request.Complete(std::shared_ptr<BundleResource>(std::make_shared<LoadedBundle>(b)), true);
  }
};

class BundledAssetProvider : public Provider {
 public:
  explicit BundledAssetProvider(std::string id = providers::kBundledAsset) : id_(std::move(id)) {}
  std::string id() const override { return id_; }

  void Provide(const ProvideRequest& request) override {
    BundleResource* res = request.FirstBundle();
    Bundle* bundle = res ? res->GetAssetBundle() : nullptr;
    // The bundle must already be loaded, as this provider does not load it; a missing or already
    // unloaded one ends the request here.
    if (!bundle)
      return request.Complete({}, false, "Unable to load dependent bundle from location " +
                                             request.location()->ToString());
    std::string path = request.TransformedId();
    if (!IsContainedRelativePath(path))
      return request.Complete({}, false, "the asset path " + path + " leaves its bundle");
    std::string error;
    if (request.wantsList()) {
      auto assets = bundle->LoadAssetWithSubAssets(path, request.requestedType(), error);
      if (assets.empty()) return request.Complete({}, false, error);
      std::vector<Ref<Asset>> refs(assets.begin(), assets.end());
      return request.Complete(std::move(refs), true);
    }
    Asset* asset = bundle->LoadAsset(path, request.requestedType(), error);
    if (!asset) return request.Complete({}, false, error);
    request.CompleteWithObject(asset);
  }

  // The asset belongs to its bundle, which frees it with the bundle's own release.
  void ReleaseObject(const Location&, const Ref<Object>&) override {}

 private:
  std::string id_;
};

class JsonProvider : public Provider {
 public:
  std::string id() const override { return providers::kJson; }

  void Provide(const ProvideRequest& request) override {
    FetchBytes(request, [request](std::string bytes) {
      // The parsers report bad input by throwing. Catching it here turns it into a failed request
      // that names the location, instead of letting it escape through the fetch callback.
      try {
        switch (request.requestedType()) {
          case ResultType::RuntimeSettings:
            return request.Complete(RuntimeSettings::Parse(bytes), true);
          case ResultType::LocationMap:
            return request.Complete(LocationMap::FromCatalogJson(bytes, request.location()->internalId()), true);
          case ResultType::String:
          case ResultType::Text:
            return request.Complete(std::move(bytes), true);
          default:
            // Nesting is measured before the parser builds the value, and the exception for too
            // much of it ends in the same catch.
            if (JsonNestsDeeperThan(bytes, kAssetJsonDepthLimit)) throw std::length_error(JsonTooDeepMessage(kAssetJsonDepthLimit));
            return request.Complete(json::parse(bytes), true);
        }
      } catch (const std::exception& e) {
        request.Complete({}, false, request.location()->internalId() + ": " + e.what());
      }
    });
  }
};

class TextProvider : public Provider {
 public:
  std::string id() const override { return providers::kText; }
  void Provide(const ProvideRequest& request) override {
    FetchBytes(request, [request](std::string bytes) { request.Complete(std::move(bytes), true); });
  }
};

}  // namespace

std::shared_ptr<Provider> MakeBundleProvider() { return std::make_shared<BundleProvider>(); }
std::shared_ptr<Provider> MakeBundledAssetProvider() { return std::make_shared<BundledAssetProvider>(); }
std::shared_ptr<Provider> MakeJsonProvider() { return std::make_shared<JsonProvider>(); }
std::shared_ptr<Provider> MakeTextProvider() { return std::make_shared<TextProvider>(); }
// Scenes load exactly as other bundled assets do; only the provider id differs.
std::shared_ptr<Provider> MakeSceneProvider() {
  return std::make_shared<BundledAssetProvider>(providers::kScene);
}

}  // namespace engine
