/*
 * Turns the entries of an open bundle file into assets, each decoded on first request and then
 * kept. LoadAsset does the work: it finds the entry, checks the wanted type, decodes the bytes and
 * calls itself for the assets they refer to. The results are held in loaded_, and other forms made
 * from them in extra_; both are emptied by Unload, after which LoadAsset refuses. A process-wide
 * list holds the bundles not yet unloaded.
 */
#include "engine/assets/bundle.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "engine/assets/asset_decode.h"
#include "engine/assets/asset_types.h"
#include "engine/core/log.h"

namespace engine {
namespace {
// Never destroyed: handles released while statics are torn down at exit still unload through it.
std::vector<Bundle*>& Live() {
  static auto* live = new std::vector<Bundle*>();
  return *live;
}
}  // namespace

Bundle::Bundle(std::unique_ptr<BundleFile> file, std::string name) : file_(std::move(file)) {
  // The parameter has been moved from, so the source is read through the member. A bundle from
  // memory without a name is called "memory".
  SetName(name.empty() ? file_->source() : std::move(name));
  Live().push_back(this);
}

Bundle::~Bundle() {
  // After an earlier Unload(false) both containers are empty, so the assets it let go are not
  // deleted here.
  Unload(true);
}

Bundle* Bundle::LoadFromFile(const std::string& path, uint32_t crc, std::string& error) {
  auto file = BundleFile::Open(path, crc, error);
  if (!file) return nullptr;
  size_t slash = path.rfind('/');
  return new Bundle(std::move(file), slash == std::string::npos ? path : path.substr(slash + 1));
}

Bundle* Bundle::LoadFromMemory(std::string bytes, uint32_t crc, std::string& error) {
  auto file = BundleFile::FromMemory(std::move(bytes), crc, error);
  if (!file) return nullptr;
  return new Bundle(std::move(file));
}

std::vector<std::string> Bundle::GetAllAssetNames() const {
  std::vector<std::string> out;
  for (auto& e : file_->entries()) out.push_back(e.path);
  return out;
}

Asset* Bundle::LoadAsset(const std::string& path, ResultType wanted) {
  std::string error;
  Asset* a = LoadAsset(path, wanted, error);
  if (!a) Log::Error(error);
  return a;
}

void Bundle::CheckAll() {
  // Large bundles have their entries mapped and checked on several threads; decoding stays on this one.
  // An entry that fails is checked again, and reported, when it is loaded.
  std::vector<const BundleEntry*> todo;
  uint64_t total = 0;
  for (auto& e : file_->entries())
    if (!loaded_.count(e.path)) {
      todo.push_back(&e);
      total += e.size;
    }
  // hardware_concurrency may return 0, which counts as one thread and leads to the early return
  // below. Under 16 MiB in total, starting threads is skipped as well.
  const unsigned threads = std::min<unsigned>(8, std::max(1u, std::thread::hardware_concurrency()));
  if (total < (16u << 20) || todo.size() < 2 || threads < 2) return;
  std::atomic<size_t> next{0};
  auto work = [&] {
    std::string error;
    // fetch_add gives each index to one thread, so an entry's checked mark has a single writer.
    // The calling thread works too, which is why the pool starts counting at 1.
    for (size_t i; (i = next.fetch_add(1)) < todo.size();) {
      file_->Prefault(*todo[i]);
      // The result is dropped on purpose: a passing view marks the entry as checked, and LoadAsset
      // then need not sum it again.
      file_->View(*todo[i], error);
    }
  };
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (auto& t : pool) t.join();
}

Asset* Bundle::LoadAsset(const std::string& path, ResultType wanted, std::string& error) {
  if (unloaded_) {
    error = "bundle " + name() + " is unloaded";
    return nullptr;
  }
  const BundleEntry* entry = file_->Find(path);
  if (!entry) {
    error = "bundle " + name() + " has no asset " + path;
    return nullptr;
  }
  if (!Answers(entry->type, wanted)) {
    error = path + " is a " + std::string(AssetTypeName(entry->type)) + ", not a " + std::string(ResultTypeName(wanted));
    return nullptr;
  }
  auto it = loaded_.find(path);
  Asset* asset = it != loaded_.end() ? it->second.get() : nullptr;
  if (!asset) {
    // A chain of references that comes back to itself would never end.
    // Entries of this load's chain; a small stack, so a load allocates nothing for it.
    static thread_local std::vector<const BundleEntry*> loading;
    // If A refers to B and B back to A, the list holds A and B when A is asked for again. A is not
    // in loaded_ until its decode ends, so only this test stops the recursion.
    if (std::find(loading.begin(), loading.end(), entry) != loading.end()) {
      error = path + " refers to itself";
      return nullptr;
    }
    loading.push_back(entry);
    const std::optional<std::string_view> bytes = file_->View(*entry, error);
    const bool read = bytes.has_value();
    std::unique_ptr<Asset> decoded;
    if (read) {
      AssetLookup lookup = [this](const std::string& p, ResultType t, std::string& e) { return LoadAsset(p, t, e); };
      decoded = DecodeAsset(entry->type, EntryBytes{*bytes, file_->bytes()}, path, lookup, error);
      // A nested lookup may have failed without stopping the decode; its reason must not reach the
      // caller beside a good asset.
      if (decoded && !error.empty()) error.clear();
    }
    loading.erase(std::find(loading.begin(), loading.end(), entry));
    if (!decoded) {
      // A failed view already names the bundle in its message, so only decode errors get the
      // prefix.
      if (read) error = "bundle " + name() + ": " + path + ": " + error;
      return nullptr;
    }
    asset = decoded.release();
    loaded_[path] = Ref<Asset>(asset);
  }
  if (wanted != ResultType::Any && AsResult(asset->type()) != wanted) {
    // Another result the type also answers (a texture asked for as a sprite), made once.
    for (auto& s : extra_)
      if (s && s->path() == path && AsResult(s->type()) == wanted) return s.get();
    if (const AssetTypeInfo* info = asset_types::ByNumber(asset->type()))
      for (const AssetTypeInfo::Answer& a : info->alsoAnswers) {
        if (a.wanted != wanted) continue;
        std::unique_ptr<Asset> made = a.make(*asset);
        if (!made) break;
        made->SetPath(path);
        // The Ref does not own the object. It lets a later call find this result by path and type,
        // and Unload(true) delete it.
        extra_.emplace_back(made.get());
        return made.release();
      }
    error = path + ": its " + std::string(AssetTypeName(asset->type())) + " made no " + std::string(ResultTypeName(wanted));
    return nullptr;
  }
  return asset;
}

std::vector<Asset*> Bundle::LoadAssetWithSubAssets(const std::string& path, ResultType element, std::string& error) {
  std::vector<Asset*> out;
  const BundleEntry* entry = file_->Find(path);
  const AssetTypeInfo* info = entry ? asset_types::ByNumber(entry->type) : nullptr;
  // An atlas asked for as sprites is loaded whole under its own type, then split; other requests
  // give a list of at most one asset.
  if (info && info->subAssets && element == info->subAssetType && element != ResultType::Any) {
    Asset* whole = LoadAsset(path, AsResult(entry->type), error);
    if (!whole) return out;
    return info->subAssets(*whole);
  }
  if (Asset* a = LoadAsset(path, element, error)) out.push_back(a);
  return out;
}

std::vector<Asset*> Bundle::LoadAllAssets() {
  CheckAll();
  std::vector<Asset*> out;
  for (auto& e : file_->entries()) {
    std::string error;
    if (Asset* a = LoadAsset(e.path, ResultType::Any, error)) out.push_back(a);
    else Log::Error(error);
  }
  return out;
}

void Bundle::Unload(bool unloadAllLoadedObjects) {
  if (unloadAllLoadedObjects) {
    for (auto& s : extra_) DeleteAsset(s);
    for (auto& [path, ref] : loaded_) DeleteAsset(ref);
  }
  extra_.clear();
  loaded_.clear();
  // Runs once, although the destructor calls Unload again after an explicit one.
  if (!unloaded_) {
    unloaded_ = true;
    auto& live = Live();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
  }
}

std::vector<Bundle*> Bundle::AllLoaded() { return Live(); }

}  // namespace engine
