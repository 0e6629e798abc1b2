/*
 * Loads one asset bundle from its path and finds entries in it by full or short name. The loads
 * share the held bundle and the loading flag: AssetBundle blocks, LoadCoroutine wraps it in a
 * task, LoadAsync steps a request frame by frame, and LoadAsyncEx also waits for the dependencies
 * and reports through a record. A newly loaded bundle goes in through Store, and Unload deletes
 * it.
 */
#include "host/res/asset_bundle_info.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "host/common/coroutine_controller.h"
#include "host/res/assets_bundle_manager.h"

namespace Common::Utils {

namespace {
std::string Line(std::string_view fmt, const std::string& a) {
  return engine::Format(fmt, AssetBundleInfo::kClassName, a);
}
}  // namespace

LoadResultPtr AssetBundleInfoLoadResult::Create(uint32_t totalCount, Updater& updater) {
  auto r = std::make_shared<AssetBundleInfoLoadResult>();
  r->m_totalCount = totalCount;
  std::weak_ptr<AssetBundleInfoLoadResult> weak = r;
  // The weak reference keeps the updater from holding the record alive; once the last holder lets
  // go, a call does nothing.
  updater = [weak](float progress, uint32_t loaded, bool done, engine::Bundle* bundle) {
    if (auto rec = weak.lock()) {
      rec->m_progress = progress;
      rec->m_loadedCount = loaded;
      rec->m_isDone = done;
      rec->m_assetBundle = bundle;
    }
  };
  return r;
}

AssetBundleInfo::AssetBundleInfo(std::string path, std::string name) : m_name(std::move(name)), Path(std::move(path)) {}

AssetBundleInfo::AssetBundleInfo(std::string path, std::string name, std::optional<std::vector<std::string>> dependencies)
    : m_name(std::move(name)), m_arrDependencies(std::move(dependencies)), Path(std::move(path)) {}

AssetBundleInfo::~AssetBundleInfo() = default;

// A change of bundle must pass through here, because byName_ holds entry paths of the previous
// bundle and would go on answering with them.
void AssetBundleInfo::Store(engine::Bundle* bundle) {
  m_assetBundle = bundle;
  byName_.clear();
}

namespace {
// "LoginView.txt" names the entry "Assets/Res/UI/Login/LoginView.txt", and so do "loginview.txt" and
// "LoginView": the file name, or its stem, in any case.
bool NamesEntry(std::string_view name, std::string_view path) {
  // Without a slash, rfind gives npos and npos + 1 wraps to 0, so the whole path counts as the
  // file name.
  std::string_view file = path.substr(path.rfind('/') + 1);
  auto same = [](std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
  };
  if (same(name, file)) return true;
  // Just the last extension is dropped: "a.lua.txt" answers to "a.lua" but not to "a". A leading
  // dot does not count, so ".txt" has no empty stem to match.
  size_t dot = file.rfind('.');
  return dot != std::string_view::npos && dot > 0 && same(name, file.substr(0, dot));
}
}  // namespace

// An exact path wins over a short name. Empty text means that no bundle is held or nothing
// matched.
std::string AssetBundleInfo::EntryFor(const std::string& assetName) {
  engine::Bundle* b = m_assetBundle.get();
  if (!b) return {};
  if (b->Contains(assetName)) return assetName;
  // Found once by a scan of the table, then remembered.
  if (auto it = byName_.find(assetName); it != byName_.end()) return it->second;
  // The first match in table order wins when two folders hold the same file name. A miss is not
  // remembered, so it scans again next time.
  for (auto& e : b->file().entries()) {
    if (!NamesEntry(assetName, e.path)) continue;
    byName_.emplace(assetName, e.path);
    return e.path;
  }
  return {};
}

// The bundle object itself is deleted, so pointers obtained from AssetBundle() or a load callback
// must not be used afterwards.
void AssetBundleInfo::Unload(bool unloadAllLoadedObjects) {
  if (engine::Bundle* b = m_assetBundle.get()) {
    b->Unload(unloadAllLoadedObjects);
    delete b;
  }
  Store(nullptr);
}

// Returns null while another load of this bundle is running. A file that does not load also gives
// null, with an error logged, whereas a failed dependency throws.
engine::Bundle* AssetBundleInfo::AssetBundle() {
  if (!m_assetBundle.get() && !m_bIsLoading) {
    // Set before the dependencies are visited: if A needs B and B needs A, the inner call on A
    // returns null and B throws, instead of the two recursing without end.
    m_bIsLoading = true;
    try {
      if (!m_dependencyError.empty()) throw std::runtime_error(engine::Format("[{0}]: {1}", kClassName, m_dependencyError));
      if (m_arrDependencies) {
        auto manager = AssetsBundleManager::Instance();
        for (const auto& dep : *m_arrDependencies) {
          auto info = manager->GetAssetBundleInfo(dep);
          if (!info || !info->AssetBundle()) throw std::runtime_error(Line("[{0}]: {1} async load dependency failed", m_name));
        }
      }
      std::string error;
      engine::Bundle* b = engine::Bundle::LoadFromFile(Path, 0, error);
      if (b) b->SetName(m_name);
      Store(b);
    } catch (const std::exception& e) {
      // Left set, the flag would make later calls return null without trying to load.
      m_bIsLoading = false;
      engine::Log::Error(e.what());
      throw;
    }
    m_bIsLoading = false;
    engine::Log::Write(m_assetBundle.get() ? engine::LogType::Log : engine::LogType::Error,
                       Line(m_assetBundle.get() ? "[{0}]: {1} sync load success" : "[{0}]: {1} sync load failed", Path));
  }
  return m_assetBundle.get();
}

engine::Task AssetBundleInfo::LoadCoroutine(BundleCallback loaded) {
  // The coroutine frame otherwise holds a bare this, so this share keeps the object alive across
  // the waits.
  auto self = shared_from_this();
  if (!m_assetBundle.get() && !m_bIsLoading) {
    AssetBundle();
    engine::Log::Info(Line("[{0}]: {1} coroutine load success", m_name));
    co_await engine::NextFrame();
  }
  // The callback gets null if another load is still running; this task does not wait for it.
  if (loaded) loaded(m_bIsLoading ? nullptr : m_assetBundle.get());
  co_await engine::NextFrame();
}

// Loads this file alone, without visiting its dependencies. Failure is logged and passed to the
// callback as null, not thrown.
engine::Task AssetBundleInfo::LoadAsync(BundleCallback loaded, RequestProgress progress) {
  auto self = shared_from_this();
  if (m_assetBundle.get()) {
    if (loaded) loaded(m_assetBundle.get());
    co_return;
  }
  m_bIsLoading = true;
  auto request = std::make_shared<BundleCreateRequest>(Path, m_name);
  request->Step();
  while (!request->isDone()) {
    if (request->progress() >= 0.9f) request->allowCompletion = true;
    if (progress) progress(request);
    co_await engine::NextFrame();
    request->Step();
  }
  // Reported once more after the loop, so a request that is done at its first step still gives one
  // report.
  if (progress) progress(request);
  Store(request->TakeBundle());
  m_bIsLoading = false;
  // A load that gave no bundle says so (not "success").
  if (m_assetBundle.get()) {
    engine::Log::Info(Line("[{0}]: {1} async load success!", m_name));
  } else {
    engine::Log::Error(Line("[{0}]: {1} async load failed", m_name) + ": " + request->error());
  }
  if (loaded) loaded(m_assetBundle.get());
}

// Publishes its record first, so that a bundle depending on this one can join the running load,
// then waits for the dependencies and loads its own file last. Failure ends the record and throws.
engine::Task AssetBundleInfo::LoadAsyncEx(ResultCallback rt, BundleCallback loaded, ResultCallback progress) {
  auto self = shared_from_this();
  const std::vector<std::string> deps = m_arrDependencies.value_or(std::vector<std::string>{});
  AssetBundleInfoLoadResult::Updater update;
  LoadResultPtr record = AssetBundleInfoLoadResult::Create(static_cast<uint32_t>(deps.size()), update);
  m_bIsLoading = true;
  running_ = record;
  if (rt) rt(record);
  // A failed load ends its record without a bundle, so whoever waits on it (a bundle that depends on this
  // one, an asset load) ends too.
  auto fail = [&](const std::string& message) {
    m_bIsLoading = false;
    running_ = nullptr;
    // Done with a null bundle marks failure; progress and count stay where they were.
    update(record->Progress(), record->LoadedCount(), true, nullptr);
    if (progress) progress(record);
    throw std::runtime_error(message);
  };
  if (!m_dependencyError.empty()) fail(engine::Format("[{0}]: {1}", kClassName, m_dependencyError));

  // Counts the shares of the progress: one for this file and one for each dependency still to wait
  // for. Dependencies already valid add none.
  uint32_t loads = 1;
  struct Pending {
    InfoPtr info;
    LoadResultPtr record;
  };
  std::vector<Pending> pending;
  auto manager = AssetsBundleManager::Instance();
  for (const auto& dep : deps) {
    InfoPtr info = manager->GetAssetBundleInfo(dep);
    if (!info) fail(Line("[{0}]: {1} async load dependency failed", m_name));
    if (info->IsValid()) {
      co_await engine::NextFrame();
      continue;
    }
    LoadResultPtr depRecord = info->runningLoad();
    if (!depRecord && info->IsLoading()) {
      // Loading in a form without a record: wait for that load to end rather than start a second one.
      AssetBundleInfoLoadResult::Updater unused;
      // The updater is discarded, so this record never becomes done. The wait below ends through
      // the dependency's IsLoading() instead.
      depRecord = AssetBundleInfoLoadResult::Create(0, unused);
    }
    if (!depRecord) {
      // Not loading yet: its own load, as a task of its own, which hands its record over at once.
      CoroutineController::Start(info->LoadAsyncEx([&depRecord](LoadResultPtr r) { depRecord = r; }, nullptr, nullptr));
      // The started task writes to the local depRecord by reference, so this pass must not end
      // before the record has arrived.
      co_await engine::Until([&depRecord] { return depRecord != nullptr; });
    }
    pending.push_back({info, depRecord});
    ++loads;
    co_await engine::NextFrame();
  }
  while (true) {
    float sum = 0;
    uint32_t doneCount = 0;
    for (auto& p : pending) {
      const bool done = p.record->IsDone() || !p.info->IsLoading();
      sum += done && p.info->IsValid() ? 1.f : p.record->Progress();
      doneCount += done ? 1 : 0;
    }
    if (doneCount == pending.size()) break;
    // With two pending dependencies loads is 3; one finished and one at 0.5 give 1.5 / 3 = 0.5.
    update(sum / static_cast<float>(loads), doneCount, false, nullptr);
    if (progress) progress(record);
    co_await engine::NextFrame();
  }
  // Checked once all have ended, so one failed dependency is raised only after the others have
  // stopped loading.
  for (auto& p : pending)
    if (!p.info->IsValid()) fail(Line("[{0}]: {1} async load dependency failed", m_name));

  // The bundle may have been stored by another load during the waits; it is used as it is, and the
  // file is not loaded again.
  if (m_assetBundle.get()) {
    m_bIsLoading = false;
    running_ = nullptr;
    update(1.f, 0, true, m_assetBundle.get());
    if (progress) progress(record);
    if (loaded) loaded(m_assetBundle.get());
    co_return;
  }
  auto request = std::make_shared<BundleCreateRequest>(Path, m_name);
  request->Step();
  while (!request->isDone()) {
    if (request->progress() >= 0.9f) request->allowCompletion = true;
    // The dependencies fill the first loads - 1 shares: with two of them and this request at 0.5,
    // p is 2.5 / 3, about 0.83.
    const float p = (static_cast<float>(loads - 1) + request->progress()) / static_cast<float>(loads);
    engine::Log::Info(engine::Format("[{0}]: {1} async load progress is {2}", kClassName, m_name, p));
    update(p, static_cast<uint32_t>(pending.size()), false, nullptr);
    if (progress) progress(record);
    co_await engine::NextFrame();
    request->Step();
  }
  engine::Bundle* bundle = request->TakeBundle();
  if (!bundle) fail(Line("[{0}]: {1} async load failed", m_name) + ": " + request->error());
  // Flag, record and bundle are settled before the callbacks run, so code called from them finds
  // the load finished.
  m_bIsLoading = false;
  running_ = nullptr;
  Store(bundle);
  // The count becomes the full total, including dependencies that were valid from the start and
  // never entered pending.
  update(1.f, record->TotalCount(), true, bundle);
  if (progress) progress(record);
  if (loaded) loaded(bundle);
  engine::Log::Info(Line("[{0}]: {1} async load success!", m_name));
  co_await engine::NextFrame();
}

}  // namespace Common::Utils
