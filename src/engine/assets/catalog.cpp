#include "engine/assets/catalog.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <deque>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "engine/assets/asset.h"
#include "engine/assets/builtin_providers.h"
#include "engine/assets/flat_hash_index.h"
#include "engine/assets/op_state.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/task_frame_pool.h"
#include "engine/core/text_hash.h"

namespace engine {

namespace {

struct CatalogState {
  std::vector<std::shared_ptr<Provider>> providers;
  // Lookups by id, filled as they are asked for and dropped on every change of `providers`: an id is
  // a string made on each call, too dear to compare against every provider for every load.
  std::unordered_map<std::string, std::shared_ptr<Provider>, TextHasher> providerById;
  std::vector<std::shared_ptr<Locator>> locators;
  std::map<std::string, std::string> properties;
  Catalog::IdTransform idTransform;
  // One operation per location and type, found by a hash of what makes two locations the same (see
  // SharedKey and SharedHash) and checked against the key; an entry goes when its operation is freed.
  FlatHashIndex<OpState*> shared;
  // The last operations found by location object: a location asked for again and again (the bundle
  // every asset of it depends on) skips building and hashing its key.
  struct Recent {
    const Location* location = nullptr;
    OpState* op = nullptr;
  };
  std::array<Recent, 16> recent{};
  // Every operation with references; each knows its place, so a burst of releases costs linear time.
  std::vector<std::shared_ptr<OpState>> live;
  std::deque<std::shared_ptr<OpState>> pending;                    // not started yet
  std::vector<std::shared_ptr<OpState>> running;                   // started, not done, with a tick
  std::map<int, AsyncOp> instances;                                // tracked instantiations by object id
  AsyncOp init;
  bool defaults = false;
};

CatalogState& S() {
  static CatalogState s;
  return s;
}

void EnsureDefaults() {
  auto& s = S();
  if (s.defaults) return;
  s.defaults = true;
  for (auto p : {MakeBundleProvider(), MakeBundledAssetProvider(), MakeJsonProvider(), MakeTextProvider(),
                 MakeSceneProvider()})
    s.providers.push_back(p);
  s.providerById.clear();
}

std::shared_ptr<Provider> FindProvider(const std::string& id) {
  EnsureDefaults();
  // Later registrations win, so a host provider can replace a built-in one.
  auto& s = S();
  if (auto known = s.providerById.find(id); known != s.providerById.end()) return known->second;
  for (auto it = s.providers.rbegin(); it != s.providers.rend(); ++it)
    if ((*it)->id() == id) return s.providerById.emplace(id, *it).first->second;
  return nullptr;
}

// Built into `key` (a reused buffer: a lookup that finds its operation allocates nothing).
void SharedKey(const Location& l, ResultType type, bool list, std::string& key) {
  char typeText[16];
  const auto typeEnd = std::to_chars(typeText, typeText + sizeof typeText, static_cast<unsigned>(type)).ptr;
  key.clear();
  key.append(l.providerId()).append(1, '\n').append(l.internalId()).append(1, '\n');
  key.append(typeText, typeEnd);
  if (list) key.append("[]");
  key.append(1, '\n').append(l.primaryKey());
  for (auto& d : l.dependencies())
    if (d) key.append(1, '\n').append(d->primaryKey()).append(1, '|').append(d->internalId());
}

// The hash of what SharedKey writes, taken field by field: equal keys hash alike, and finding an
// operation builds no text (a location's key is built only to confirm a match with another object).
uint64_t SharedHash(const Location& l, ResultType type, bool list) {
  TextHash h;
  h.Add(l.providerId()).Add(l.internalId()).Add(static_cast<uint64_t>(type) * 2 + (list ? 1 : 0)).Add(l.primaryKey());
  for (auto& d : l.dependencies())
    if (d) h.Add(d->primaryKey()).Add(d->internalId());
  return h.Finish();
}

void AddLive(const std::shared_ptr<OpState>& op) {
  auto& live = S().live;
  op->liveIndex = live.size();
  live.push_back(op);
}

void RemoveLive(const std::shared_ptr<OpState>& op) {
  auto& live = S().live;
  const size_t at = op->liveIndex;
  if (at >= live.size() || live[at] != op) return;
  if (at + 1 != live.size()) {
    live[at] = std::move(live.back());
    live[at]->liveIndex = at;
  }
  live.pop_back();
}

bool DependenciesDone(const OpState& op, std::string& failure) {
  for (auto& d : op.dependencies) {
    if (!d.IsValid()) {
      failure = "a dependency was released";
      return true;
    }
    if (!d.IsDone()) return false;
    if (d.Status() != AsyncOpStatus::Succeeded && failure.empty()) failure = d.Error();
  }
  return true;
}

void Start(const std::shared_ptr<OpState>& op) {
  op->started = true;
  if (op->HasStart()) {
    auto start = std::move(op->extras->start);
    op->extras->start = nullptr;
    start(op);
    if (!op->done && !op->freed && op->HasStart()) {
      op->started = false;  // it added dependencies to wait for
      S().pending.push_back(op);
    }
  } else if (op->provider) {
    op->provider->Provide(ProvideRequest(op, op->location, op->type, op->wantsList));
  } else {
    catalog_detail::Complete(op, {}, false, "nothing can provide " + op->Name());
  }
  if (!op->done && !op->freed && op->HasTick()) S().running.push_back(op);
}

size_t RecentSlot(const Location* location) { return (reinterpret_cast<uintptr_t>(location) >> 4) % 16; }

bool SameShare(const OpState& op, const Location& location, ResultType type, bool list) {
  if (op.type != type || op.wantsList != list || !op.location) return false;
  if (op.location.get() == &location) return true;
  static thread_local std::string ours, theirs;
  SharedKey(location, type, list, ours);
  SharedKey(*op.location, op.type, op.wantsList, theirs);
  return theirs == ours;
}

AsyncOp Share(OpState* op) {
  ++op->refCount;
  return AsyncOp(op->shared_from_this());
}

// An operation providing one location: shared with every other load of the same location and type.
AsyncOp ProvideShared(const LocationPtr& location, ResultType type, bool list, int depth = 0) {
  auto& s = S();
  // Locations made in code can form cycles that no catalog would pass.
  if (depth > kDependencyDepthLimit)
    return catalog_detail::FailedOperation(location->primaryKey(), "dependencies of " + location->primaryKey() +
                                                                      " nest too deep (a cycle?)");
  auto& recent = s.recent[RecentSlot(location.get())];
  if (OpState* found = recent.op; found && recent.location == location.get() && !found->freed &&
                                  found->type == type && found->wantsList == list)
    return Share(found);
  const uint64_t hash = SharedHash(*location, type, list);
  if (OpState* const* found = s.shared.Find(hash, [&](OpState* op) {
        return !op->freed && SameShare(*op, *location, type, list);
      })) {
    recent = {location.get(), *found};
    return Share(*found);
  }
  auto op = catalog_detail::NewOperation({});
  op->location = location;
  op->type = type;
  op->wantsList = list;
  op->sharedHash = hash;
  op->shared = true;
  s.shared.Insert(hash, op.get());
  recent = {location.get(), op.get()};
  for (auto& dep : location->dependencies())
    if (dep) op->dependencies.push_back(ProvideShared(dep, dep->resultType(), false, depth + 1));
  op->provider = FindProvider(location->providerId());
  if (!op->provider) {
    catalog_detail::Complete(op, {}, false, "no provider " + location->providerId() + " for " + location->internalId());
    return AsyncOp(op);
  }
  catalog_detail::Enqueue(op);
  return AsyncOp(op);
}

// A composite operation over dependencies, finished by `start`.
AsyncOp MakeComposite(std::string name, std::vector<AsyncOp> deps, std::function<void(const std::shared_ptr<OpState>&)> start) {
  auto op = catalog_detail::NewOperation(std::move(name));
  op->dependencies.reserve(deps.size());
  for (auto& d : deps) op->dependencies.push_back(std::move(d));
  op->More().start = std::move(start);
  catalog_detail::Enqueue(op);
  return AsyncOp(op);
}

}  // namespace

// ---------------------------------------------------------------- operation internals

namespace catalog_detail {

std::shared_ptr<OpState> NewOperation(std::string name) {
  // A burst of loads makes and frees thousands of these a second: their blocks are recycled.
  auto op = std::allocate_shared<OpState>(task_frame_pool::Allocator<OpState>{});
  if (!name.empty()) op->More().name = std::move(name);
  AddLive(op);
  return op;
}

void Enqueue(const std::shared_ptr<OpState>& op) { S().pending.push_back(op); }

namespace {
// The completion callbacks, each once (a callback may free the operation: the rest do not run).
void RunCompleted(const std::shared_ptr<OpState>& op) {
  if (!op->extras || op->extras->callbacks.empty()) return;
  auto callbacks = std::move(op->extras->callbacks);
  op->extras->callbacks.clear();
  AsyncOp handle(op);
  for (auto& [id, cb] : callbacks) {
    if (op->freed) break;
    cb(handle);
  }
}

// Marks the operation done, once: false when it was done or freed already.
bool MarkDone(const std::shared_ptr<OpState>& op, bool succeeded) {
  if (op->done || op->freed) return false;
  op->done = true;
  op->status = succeeded ? AsyncOpStatus::Succeeded : AsyncOpStatus::Failed;
  op->percent = 1.f;
  if (succeeded && op->extras) op->extras->error.clear();
  return true;
}
}  // namespace

void Complete(const std::shared_ptr<OpState>& op, std::any result, bool succeeded, std::string error) {
  if (!MarkDone(op, succeeded)) return;
  if (succeeded) op->result = std::move(result);
  else op->More().error = std::move(error);
  // A failure is logged where it happens, not again by every operation waiting on it.
  if (!succeeded && !op->Error().empty() && !op->Error().starts_with("dependency failed")) Log::Error(op->Error());
  RunCompleted(op);
}

void CompleteWithObject(const std::shared_ptr<OpState>& op, Ref<Object> object) {
  if (!MarkDone(op, true)) return;
  op->object = std::move(object);
  op->objectResult = true;
  RunCompleted(op);
}

// Re-entrant: a completion callback may wait on another operation (a blocking load inside a callback),
// which drives the same queues from inside this loop.
bool Drive() {
  auto& s = S();
  bool movedAny = false;
  for (;;) {
    bool moved = false;
    size_t n = s.pending.size();
    for (size_t i = 0; i < n && !s.pending.empty(); ++i) {
      auto op = s.pending.front();
      s.pending.pop_front();
      if (op->freed || op->done || op->started) {
        moved = true;
        continue;
      }
      std::string failure;
      if (!DependenciesDone(*op, failure)) {
        s.pending.push_back(op);
        continue;
      }
      moved = true;
      if (!failure.empty()) Complete(op, {}, false, "dependency failed: " + failure);
      else Start(op);
    }
    // Ticks report download progress.
    auto running = s.running;
    for (auto& op : running)
      if (!op->done && !op->freed && op->HasTick()) op->extras->tick();
    s.running.erase(std::remove_if(s.running.begin(), s.running.end(),
                                   [](const std::shared_ptr<OpState>& op) { return op->done || op->freed; }),
                    s.running.end());
    if (!moved) break;
    movedAny = true;
  }
  return movedAny;
}

void Free(const std::shared_ptr<OpState>& op) {
  if (op->freed) return;
  auto& s = S();
  op->freed = true;
  if (op->shared) {
    s.shared.Erase(op->sharedHash, op.get());
    op->shared = false;
  }
  if (op->location) {
    // A recycled block must not be found as this operation.
    auto& recent = s.recent[RecentSlot(op->location.get())];
    if (recent.op == op.get()) recent = {};
  }
  if (op->provider && op->location) {
    if (op->objectResult) op->provider->ReleaseObject(*op->location, op->object);
    else if (op->result.has_value()) op->provider->Release(*op->location, op->result);
  }
  if (op->extras && op->extras->onFree) {
    auto onFree = std::move(op->extras->onFree);
    op->extras->onFree = nullptr;
    onFree();
  }
  op->result.reset();
  op->object = nullptr;
  op->objectResult = false;
  if (op->extras) {
    op->extras->callbacks.clear();
    op->extras->tick = nullptr;
    op->extras->start = nullptr;
  }
  auto deps = std::move(op->dependencies);
  op->dependencies.clear();
  RemoveLive(op);
  for (auto& d : deps) d.Release();
}

AsyncOp FailedOperation(std::string name, std::string error) {
  auto op = NewOperation(name);
  Complete(op, {}, false, std::move(error));
  return AsyncOp(op);
}

}  // namespace catalog_detail

// ---------------------------------------------------------------- set-up

std::string Catalog::RuntimePath() { return Application::PackageFolder() + "/" + kRuntimeFolderName; }
std::string Catalog::CachePath() { return Application::DataFolder() + "/" + kCacheFolderName; }

AsyncOp Catalog::Initialize() {
  auto& s = S();
  EnsureDefaults();
  if (s.init.IsValid()) {
    s.init.Acquire();
    return s.init;
  }
  auto settingsLoc = std::make_shared<Location>("RuntimeData", RuntimePath() + "/settings.json", providers::kJson,
                                                ResultType::RuntimeSettings);
  s.init = MakeComposite("Initialize", {Provide(settingsLoc, ResultType::RuntimeSettings)},
                     [](const std::shared_ptr<OpState>& op) {
    auto settings = *op->dependencies.front().ResultValue<std::shared_ptr<RuntimeSettings>>();
    for (auto& [k, v] : settings->properties) SetRuntimeProperty(k, v);
    // The remote catalog (a ".hash" under a URL) is the update flow's to fetch; local ones load now.
    std::vector<AsyncOp> catalogs;
    for (auto& l : settings->catalogLocations) {
      std::string id = ResolveId(l->internalId());
      if (IsWebAddress(id) || id.ends_with(".hash")) continue;
      catalogs.push_back(LoadCatalog(id, true));
    }
    for (auto& c : catalogs) op->dependencies.push_back(std::move(c));
    op->More().start = [settings](const std::shared_ptr<OpState>& o) {
      catalog_detail::Complete(o, settings, true, {});
    };
  });
  s.init.Acquire();  // the catalog system keeps its own reference
  return s.init;
}

bool Catalog::initialized() { return S().init.IsDone() && S().init.Status() == AsyncOpStatus::Succeeded; }

void Catalog::Shutdown() {
  auto& s = S();
  for (auto& [id, op] : s.instances) op.Release();
  s.instances.clear();
  auto live = s.live;
  for (auto& op : live) catalog_detail::Free(op);
  s.live.clear();
  s.pending.clear();
  s.running.clear();
  s.shared.clear();
  s.recent = {};
  s.providers.clear();
  s.providerById.clear();
  s.locators.clear();
  s.properties.clear();
  s.idTransform = nullptr;
  s.init = AsyncOp();
  s.defaults = false;
}

void Catalog::AddProvider(std::shared_ptr<Provider> provider) {
  EnsureDefaults();
  if (provider) {
    S().providers.push_back(std::move(provider));
    S().providerById.clear();
  }
}

Provider* Catalog::GetProvider(const std::string& id) { return FindProvider(id).get(); }

void Catalog::AddLocator(std::shared_ptr<Locator> locator) {
  if (locator) S().locators.push_back(std::move(locator));
}

void Catalog::RemoveLocator(const Locator* locator) {
  auto& l = S().locators;
  l.erase(std::remove_if(l.begin(), l.end(), [&](auto& p) { return p.get() == locator; }), l.end());
}

void Catalog::ClearLocators() { S().locators.clear(); }
const std::vector<std::shared_ptr<Locator>>& Catalog::locators() { return S().locators; }

void Catalog::SetRuntimeProperty(const std::string& name, std::string value) { S().properties[name] = std::move(value); }

std::string Catalog::GetRuntimeProperty(const std::string& name) {
  auto& p = S().properties;
  if (auto it = p.find(name); it != p.end()) return it->second;
  if (name == kRuntimePathProperty) return RuntimePath();
  if (name == "Engine.Catalog.CachePath") return CachePath();
  return {};
}

namespace {
// Placeholder resolution of an id the caller gives up (most have no placeholder and are handed back).
std::string Resolve(std::string id) {
  if (id.find('{') == std::string::npos) return id;
  return Catalog::ResolveId(id);
}
}  // namespace

std::string Catalog::ResolveId(const std::string& id) {
  if (id.find('{') == std::string::npos) return id;
  std::string out;
  size_t pos = 0;
  while (pos < id.size()) {
    size_t open = id.find('{', pos);
    size_t close = open == std::string::npos ? open : id.find('}', open);
    if (close == std::string::npos) {
      out.append(id, pos, std::string::npos);
      break;
    }
    out.append(id, pos, open - pos);
    std::string name = id.substr(open + 1, close - open - 1);
    auto& p = S().properties;
    bool known = p.count(name) || name == kRuntimePathProperty || name == "Engine.Catalog.CachePath";
    if (known) out += GetRuntimeProperty(name);
    else out.append(id, open, close - open + 1);  // unknown: left as it is
    pos = close + 1;
  }
  return out;
}

void Catalog::SetIdTransform(IdTransform transform) { S().idTransform = std::move(transform); }
const Catalog::IdTransform& Catalog::idTransform() { return S().idTransform; }

std::string Catalog::TransformId(const Location& location) {
  auto& hook = S().idTransform;
  return Resolve(hook ? hook(location) : location.internalId());
}

// ---------------------------------------------------------------- locating and loading

LocationPtr Catalog::Locate(const std::string& key, ResultType type) {
  for (auto& l : S().locators)
    if (auto found = l->LocateFirst(key, type)) return found;
  return nullptr;
}

std::vector<LocationPtr> Catalog::LocateAll(const std::string& key, ResultType type) {
  std::vector<LocationPtr> out;
  for (auto& l : S().locators) l->Locate(key, type, out);
  return out;
}

AsyncOp Catalog::LoadAsset(const std::string& key, ResultType type) {
  auto l = Locate(key, type);
  if (!l) return catalog_detail::FailedOperation(key, "Invalid key: no catalog locates " + key);
  return LoadAsset(l, type);
}

AsyncOp Catalog::LoadAsset(const LocationPtr& location, ResultType type) {
  if (!location) return catalog_detail::FailedOperation("null", "no location to load");
  return ProvideShared(location, type == ResultType::Any ? location->resultType() : type, false);
}

AsyncOp Catalog::LoadAssets(const LocationPtr& location, ResultType elementType) {
  if (!location) return catalog_detail::FailedOperation("null", "no location to load");
  return ProvideShared(location, elementType, true);
}

AsyncOp Catalog::Provide(const LocationPtr& location, ResultType type) {
  if (!location) return catalog_detail::FailedOperation("null", "no location to provide");
  return ProvideShared(location, type, false);
}

// ---------------------------------------------------------------- catalogs

AsyncOp Catalog::LoadCatalog(const std::string& pathOrUrl, bool autoRegister) {
  EnsureDefaults();
  auto loc = std::make_shared<Location>(pathOrUrl, pathOrUrl, providers::kJson, ResultType::LocationMap);
  return MakeComposite("catalog " + pathOrUrl, {Provide(loc, ResultType::LocationMap)},
                   [autoRegister, pathOrUrl](const std::shared_ptr<OpState>& op) {
    auto map = *op->dependencies.front().ResultValue<std::shared_ptr<LocationMap>>();
    for (auto& [key, locs] : map->locations())
      for (auto& l : locs)
        if (!FindProvider(l->providerId()))
          return catalog_detail::Complete(op, {}, false,
                                          "catalog " + pathOrUrl + " names an unknown provider " + l->providerId());
    if (autoRegister) {
      RemoveCatalog(map->locatorId());
      AddLocator(map);
    }
    catalog_detail::Complete(op, map, true, {});
  });
}

bool Catalog::RemoveCatalog(const std::string& locatorId) {
  auto& l = S().locators;
  auto before = l.size();
  l.erase(std::remove_if(l.begin(), l.end(), [&](auto& p) { return p->locatorId() == locatorId; }), l.end());
  return l.size() != before;
}

// ---------------------------------------------------------------- frame

void Catalog::Update() {
  try {
    catalog_detail::Drive();
  } catch (const std::exception& e) {
    Log::Exception(std::string("asset catalog: ") + e.what());
  }
}

size_t Catalog::liveOperations() { return S().live.size(); }

// ---------------------------------------------------------------- instances (catalog_scene.cpp holds scenes)

bool Catalog::ReleaseInstance(SceneObject* instance) {
  if (!instance) return false;
  auto& m = S().instances;
  auto it = m.find(instance->GetInstanceID());
  if (it == m.end()) return false;
  AsyncOp op = it->second;
  m.erase(it);
  Object::Destroy(instance);
  op.Release();
  return true;
}

namespace catalog_detail {
void TrackInstance(int id, AsyncOp op) { S().instances[id] = op; }
AsyncOp Composite(std::string name, std::vector<AsyncOp> deps, std::function<void(const std::shared_ptr<OpState>&)> start) {
  return MakeComposite(std::move(name), std::move(deps), std::move(start));
}
}  // namespace catalog_detail

}  // namespace engine
