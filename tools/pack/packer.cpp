/*
 * Turns a content tree into two folders, package/ and cdn/<platform>/, holding bundles, catalogs
 * and settings. Pack first reads and checks the inputs, then gives each asset to one bundle spec,
 * builds the bundles in memory and loads every asset back from them. Only then does it write, into
 * a staging folder that is renamed to OUT at the end. Ordinary bundles travel as BuiltBundle and
 * are listed in the catalogs; direct ones travel as DirectBundle and are listed in a manifest
 * bundle of their own. Helpers report failure by throwing, which ends the pack with OUT as it was
 * until the final renames.
 */
#include "pack/packer.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <stdexcept>

#include "engine/assets/asset_types.h"
#include "engine/assets/bundle.h"
#include "engine/assets/bundle_file.h"
#include "engine/assets/catalog.h"
#include "engine/assets/locator.h"
#include "engine/assets/provider.h"
#include "engine/assets/runtime_settings.h"
#include "engine/core/atomic_file.h"
#include "engine/dialogue/tree_json.h"
#include "host/common/build_settings.h"
#include "host/res/assets_bundle_manager.h"
#include "host/res/bundle_manifest.h"
#include "host/net/lzma_sdk.h"
#include "host/net/md5.h"
#include "pack/manifest.h"
#include "pack/output_folder.h"
#include "pack/source_tree.h"

namespace hearth::pack {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Key of the generated script asset. No such file may exist in the tree; Pack adds the key to the
// asset list itself, and some bundle's patterns must cover it.
constexpr const char* kScriptBundleKey = "Assets/Res/Text/Default/Lang.txt";

// Binary mode keeps the bytes exact, which the hashes and the comparison with an earlier output
// depend on. An empty file gives an empty string.
std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + p.string());
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void Write(const fs::path& p, std::string_view bytes) {
  fs::create_directories(p.parent_path());
  std::string error;
  if (!engine::WriteFileAtomically(p.string(), bytes, error)) throw std::runtime_error("cannot write " + p.string() + ": " + error);
}

// The script bundle: one JSON object, "Assets/Scripts/<path>.txt" -> script text, in the memory
// LZMA container with the build's byte shift.
std::string ScriptBundle(const SourceTree& tree, const Manifest& m, size_t& count) {
  // The JSON object keeps its keys sorted, so the text does not depend on the order of insertion.
  json scripts = json::object();
  fs::path folder = tree.Inside(m.scripts);
  if (!fs::is_directory(folder)) throw std::runtime_error("content.json: the scripts folder " + m.scripts + " does not exist");
  for (auto& rel : tree.FilesUnder(m.scripts, m.scripts)) {
    if (!rel.ends_with(".lua")) continue;
    // Drops the four characters of ".lua": "ui/main.lua" becomes "Assets/Scripts/ui/main.txt".
    std::string key = "Assets/Scripts/" + rel.substr(0, rel.size() - 4) + ".txt";
    scripts[key] = Read(folder / rel);
    ++count;
  }
  std::string text = scripts.dump();
  Common::Utils::Bytes bytes(text.begin(), text.end());
  auto packed = LZMASDK::CompressMemoryLZMA(bytes);
  return std::string(packed.begin(), packed.end());
}

// An ordinary bundle on its way from assignment to writing. `spec` points into Manifest::bundles,
// so that vector must outlive this object and must not be resized. `hash` and `crc` are computed
// from `bytes`, but may then be replaced by the values an earlier catalog recorded for the same
// bytes.
struct BuiltBundle {
  const BundleSpec* spec;
  std::string bytes;
  std::string hash;
  uint32_t crc = 0;
  std::vector<std::pair<std::string, engine::AssetType>> assets;
  // 7 is the length of ".bundle", which the name must end in: "ui.bundle" with hash "ab12" gives
  // "ui_ab12.bundle". The key depends on `hash`, so ask for it only once the hash is final.
  std::string primaryKey() const { return spec->name.substr(0, spec->name.size() - 7) + "_" + hash + ".bundle"; }
};

// Bundle records of an earlier output: name -> (hash, crc), from its newest remote catalog.
std::map<std::string, std::pair<std::string, uint32_t>> PreviousBundles(const fs::path& previous, const Manifest& m,
                                                                        fs::path& cdn) {
  std::map<std::string, std::pair<std::string, uint32_t>> out;
  cdn = previous / "cdn" / m.platform;
  fs::path newest;
  // Below every real version, so a catalog_0.json still counts as found.
  int best = -1;
  std::error_code ec;
  for (auto& e : fs::directory_iterator(cdn, ec)) {
    std::string n = e.path().filename().string();
    if (n.starts_with("catalog_") && n.ends_with(".json")) {
      try {
        // 13 is the length of "catalog_" plus ".json": for "catalog_12.json", 15 characters long,
        // this takes 2 characters from position 8, "12". Comparing numbers lets 10 beat 9, which
        // comparing names would not. A name with no number there makes stoi throw and is passed
        // over.
        int v = std::stoi(n.substr(8, n.size() - 13));
        if (v > best) best = v, newest = e.path();
      } catch (...) {
      }
    }
  }
  if (best < 0) throw std::runtime_error("--previous " + previous.string() + ": no catalog_N.json under cdn/" + m.platform);
  auto map = engine::LocationMap::FromCatalogJson(Read(newest));
  // Only locations that carry bundle options are recorded; Catalog gives the asset entries none,
  // so they drop out here.
  for (auto& [key, locs] : map->locations())
    for (auto& l : locs)
      if (auto d = l->data(); d && !d->bundleName.empty()) out[d->bundleName] = {d->hash, d->crc};
  return out;
}

// The address uses the plain file name, matching the file Pack writes, while the hash appears only
// in the key and the options. A changed bundle therefore gets a new key at the same address.
engine::LocationPtr BundleLocation(const BuiltBundle& b, const std::string& idBase) {
  auto data = std::make_shared<engine::BundleRequestOptions>();
  data->hash = b.hash;
  data->crc = b.crc;
  data->bundleName = b.spec->name;
  data->bundleSize = b.bytes.size();
  return std::make_shared<engine::Location>(b.primaryKey(), idBase + "/" + b.spec->name, engine::providers::kBundle,
                                            engine::ResultType::Bundle, std::vector<engine::LocationPtr>{}, data);
}

// Lists each bundle under its hashed key and each asset under its path. An asset's location names
// its bundle's location as its single dependency, and all assets of one bundle share that one
// object. `idBase` is what distinguishes the local addresses from the remote ones.
json Catalog(const std::vector<const BuiltBundle*>& bundles, const std::string& idBase, const std::string& locatorId) {
  std::vector<std::pair<std::vector<std::string>, engine::LocationPtr>> entries;
  for (const BuiltBundle* b : bundles) {
    auto bl = BundleLocation(*b, idBase);
    entries.push_back({{b->primaryKey()}, bl});
    for (auto& [path, type] : b->assets) {
      const engine::AssetTypeInfo* info = engine::asset_types::ByNumber(type);
      // A type without registered info falls back to the general provider for bundled assets.
      const std::string provider = info ? info->provider : engine::providers::kBundledAsset;
      entries.push_back({{path}, std::make_shared<engine::Location>(path, path, provider, engine::AsResult(type),
                                                                    std::vector<engine::LocationPtr>{bl})});
    }
  }
  return engine::CatalogJson(locatorId, entries);
}

// Load errors of a bundle read from memory say "bundle memory"; the packer's name the bundle.
std::string InBundle(const std::string& name, const std::string& why) {
  // For the bundle "ui", "bundle memory: bad size" becomes "bundle ui: bad size". A message that
  // already starts with the bundle's name stays as it is, so wrapping a message twice does not
  // repeat the name.
  constexpr std::string_view kMemory = "bundle memory";
  if (why.starts_with(kMemory)) return "bundle " + name + why.substr(kMemory.size());
  if (why.starts_with("bundle " + name)) return why;
  return "bundle " + name + ": " + why;
}

// Entries that must be more than loadable: dialogue trees read and pass their checks.
void CheckContent(engine::Bundle& bundle, const std::string& bundleName, const std::string& path) {
  if (!path.ends_with(".dtree")) return;
  std::string why;
  // Null covers both a failed load and an asset of another class, since dynamic_cast passes null
  // through.
  auto* data = dynamic_cast<engine::DataAsset*>(bundle.LoadAsset(path, engine::ResultType::Any, why));
  if (!data) throw std::runtime_error(InBundle(bundleName, path + ": " + why));
  auto tree = engine::dialogue::ReadDialogueTree(data->data(), why);
  if (!tree) throw std::runtime_error(InBundle(bundleName, path + ": not a dialogue tree: " + why));
  auto problems = engine::dialogue::ValidateDialogueTree(*tree);
  if (!problems.empty()) throw std::runtime_error(InBundle(bundleName, path + ": " + problems.front()));
}

// A direct bundle: the assets of one folder, named by it (docs/direct-bundles.md).
struct DirectBundle {
  // Null until the first asset arrives; Pack uses that to tell a new entry from one that another
  // spec already fills.
  const BundleSpec* spec = nullptr;
  std::vector<std::pair<std::string, engine::AssetType>> assets;
  std::string bytes;
};

// Builds every direct bundle (checking that its assets load) and, last, the root bundle "AssetBundles"
// holding their manifest "AssetBundleManifest". Each entry is (file name, bytes).
std::vector<std::pair<std::string, std::string>> BuildDirect(std::map<std::string, DirectBundle>& direct,
                                                              const std::function<std::string(const std::string&)>& read) {
  std::vector<std::pair<std::string, std::string>> files;
  // Without direct bundles no root bundle is made either.
  if (direct.empty()) return files;
  nlohmann::json bundles = nlohmann::json::object();
  // The manifest is completed in a first pass, because the dependency check below needs every
  // bundle's entry, including those later in the map.
  for (auto& [name, d] : direct) {
    nlohmann::json deps = nlohmann::json::array();
    for (auto& dep : d.spec->dependencies) {
      if (!direct.count(dep))
        throw std::runtime_error("bundle " + d.spec->name + ": the dependency " + dep + " is not a direct bundle of this tree");
      // One spec can fill several folder bundles, and its dependency list applies to each of them.
      // If it fills "a" and "b" and lists "a", then "b" depends on "a", while "a" must not depend
      // on itself.
      if (dep != name) deps.push_back(dep);
    }
    bundles[name] = {{"dependencies", deps}};
  }
  const nlohmann::json manifest = {{"bundles", bundles}};
  std::string why;
  auto checked = Common::Utils::BundleManifest::FromJson(manifest, why);
  if (!checked) throw std::runtime_error("direct bundles: " + why);
  for (auto& [name, d] : direct) {
    // Called for its error text alone; the list it returns is not used.
    checked->GetAllDependencies(name, why);
    if (!why.empty()) throw std::runtime_error("direct bundle " + name + ": " + why);
    engine::BundleWriter w;
    for (auto& [path, type] : d.assets) w.Add(path, type, read(path));
    d.bytes = w.Build();
    // Opens the bytes just built, so the loads below test what will be written rather than the
    // source files.
    auto file = engine::BundleFile::FromMemory(d.bytes, 0, why);
    if (!file) throw std::runtime_error(InBundle(name, why));
    engine::Bundle check(std::move(file), name);
    for (auto& [path, type] : d.assets) {
      if (!check.LoadAsset(path, engine::ResultType::Any, why)) throw std::runtime_error(InBundle(name, why));
      CheckContent(check, name, path);
    }
    files.emplace_back(name, d.bytes);
  }
  // The root is not added to `direct`; Pack recognises it by that absence when it writes the
  // files.
  engine::BundleWriter root;
  root.Add(std::string("Assets/") + Common::Utils::AssetsBundleManager::kManifestAsset, engine::AssetType::Data, manifest.dump(1));
  files.emplace_back(Common::Utils::AssetsBundleManager::kRootBundle, root.Build());
  return files;
}

}  // namespace

void Pack(const PackOptions& o, const std::function<void(const std::string&)>& progress) {
  const fs::path src = o.source;
  Manifest m;
  std::string error;
  if (!ReadManifest(o.source, m, error)) throw std::runtime_error(error);
  const SourceTree tree(src);
  // Called for its check alone: it throws if content.json is a link that leads out of the tree.
  tree.Inside("content.json");
  // Checked before anything is built, so a wrong OUT costs nothing and removes nothing.
  const OutputFolder target = CheckOutputFolder(o.output, tree.root());
  tree.Inside("settings.json");
  // The byte shift of the script bundle is the build's: read it from the tree's settings.json, and put
  // the caller's settings back afterwards.
  struct Restore {
    // Captured before LoadFromPackage changes the current settings. The destructor puts them back
    // on every way out of Pack, exceptions included.
    Game::BuildSettings saved = Game::BuildSettings::Current();
    ~Restore() { Game::BuildSettings::Set(saved); }
  } restore;
  if (!Game::BuildSettings::LoadFromPackage(o.source, error)) throw std::runtime_error(error);
  // Kept as text and written twice, to the package's version.txt and the content server's
  // online.txt, so the two match.
  std::string versionText = Read(tree.Inside(m.versionFile));

  // Assets, each with its type, the scripts folder excepted (scripts travel in the script bundle).
  std::map<std::string, std::string> sources;  // key -> bytes (files are read when packed)
  std::vector<std::string> keys;
  // The slash limits the match to the folder itself: with scripts in "Assets/Lua", the file
  // "Assets/LuaData/x.json" is still an asset.
  std::string scriptsPrefix = m.scripts + "/";
  for (auto& rel : tree.FilesUnder("", "Assets")) {
    if (rel.starts_with(scriptsPrefix)) continue;
    keys.push_back(rel);
  }
  const std::vector<std::string> resources = tree.FilesUnder("", "Resources");
  size_t scriptCount = 0;
  std::string scriptBundle = ScriptBundle(tree, m, scriptCount);
  if (std::find(keys.begin(), keys.end(), kScriptBundleKey) != keys.end())
    throw std::runtime_error(std::string(kScriptBundleKey) + " is made from the scripts; remove the file from the tree");
  keys.push_back(kScriptBundleKey);
  // The generated key was appended at the end, so the list needs sorting again. Assets enter a
  // bundle glob by glob and in this order within a glob, which keeps builds repeatable.
  std::sort(keys.begin(), keys.end());
  progress("pack: " + std::to_string(keys.size()) + " assets, " + std::to_string(scriptCount) + " scripts, " +
           std::to_string(m.bundles.size()) + " bundles");

  // Which bundle each asset goes to.
  std::map<std::string, const BundleSpec*> owner;
  std::vector<BuiltBundle> built;
  std::map<std::string, DirectBundle> direct;  // by bundle name
  for (auto& spec : m.bundles) {
    BuiltBundle b{&spec, {}, {}, 0, {}};
    for (auto& glob : spec.assets) {
      bool any = false;
      for (auto& k : keys) {
        if (!GlobMatch(glob, k)) continue;
        // Set before the ownership checks, so a pattern whose files were all taken by an earlier
        // pattern of the same bundle still counts as matching.
        any = true;
        auto [it, fresh] = owner.emplace(k, &spec);
        if (!fresh && it->second != &spec)
          throw std::runtime_error(k + " is in two bundles: " + it->second->name + " and " + spec.name);
        if (!fresh) continue;
        auto type = AssetTypeOfFile(k);
        if (!type) throw std::runtime_error(k + " has an unknown type (see docs/content-source.md for the file kinds)");
        if (spec.direct) {
          if (k == kScriptBundleKey) throw std::runtime_error(std::string(kScriptBundleKey) + " cannot go into a direct bundle");
          // The bundle's name is derived from the asset's path, not from the spec, so one spec can
          // fill many bundles. Two specs may not share one, because `packaged` and the
          // dependencies are read from a single spec.
          const std::string name = Common::Utils::AssetsBundleManager::_GenerateAssetBundleName(k);
          DirectBundle& d = direct[name];
          if (d.spec && d.spec != &spec)
            throw std::runtime_error("the direct bundles " + d.spec->name + " and " + spec.name + " both hold the folder bundle " + name);
          d.spec = &spec;
          d.assets.push_back({k, *type});
          continue;
        }
        b.assets.push_back({k, *type});
      }
      if (!any) throw std::runtime_error("bundle " + spec.name + ": the pattern " + glob + " matches nothing");
    }
    // For a direct spec `b` stayed empty, as its assets went into `direct`.
    if (!spec.direct) built.push_back(std::move(b));
  }
  if (!owner.count(kScriptBundleKey)) throw std::runtime_error(std::string("no bundle's patterns cover the script bundle ") + kScriptBundleKey);
  for (auto& k : keys)
    if (!owner.count(k)) progress("pack: warning: " + k + " is in no bundle and is left out");

  // Build each bundle and check that every asset in it loads.
  size_t done = 0;
  for (auto& b : built) {
    engine::BundleWriter w;
    for (auto& [path, type] : b.assets) {
      // The script key has no file behind it, so its bytes come from memory.
      std::string bytes = path == kScriptBundleKey ? scriptBundle : Read(src / path);
      w.Add(path, type, std::move(bytes));
      if (++done % 500 == 0) progress("pack: " + std::to_string(done) + " of " + std::to_string(owner.size()) + " assets");
    }
    b.bytes = w.Build();
    std::string why;
    auto file = engine::BundleFile::FromMemory(b.bytes, 0, why);
    if (!file) throw std::runtime_error(InBundle(b.spec->name, why));
    engine::Bundle check(std::move(file), b.spec->name);
    for (auto& [path, type] : b.assets) {
      if (!check.LoadAsset(path, engine::ResultType::Any, why)) throw std::runtime_error(InBundle(b.spec->name, why));
      CheckContent(check, b.spec->name, path);
    }
    // Both values cover the finished bytes, so they may be computed only after Build.
    b.hash = Common::Utils::MD5::OfText(b.bytes);
    b.crc = engine::Crc32(b.bytes);
  }

  // Runs before anything is written, so a bad dependency or an asset that does not load leaves the
  // disk untouched.
  auto directFiles = BuildDirect(direct, [&](const std::string& path) { return Read(src / path); });

  // The earlier output is read here, before the swap, so it may be the very folder that this pack
  // replaces.
  if (!o.previous.empty()) {
    fs::path oldCdn;
    auto old = PreviousBundles(o.previous, m, oldCdn);
    for (auto& b : built) {
      auto it = old.find(b.spec->name);
      std::error_code ec;
      // Sizes are compared first, to avoid reading a file that cannot match. A missing file sets
      // ec, which stops the chain before Read would throw.
      bool same = it != old.end() && fs::file_size(oldCdn / b.spec->name, ec) == b.bytes.size() && !ec &&
                  Read(oldCdn / b.spec->name) == b.bytes;
      if (same) {
        // The recorded hash goes into primaryKey, so an unchanged bundle keeps its earlier catalog
        // key. This must happen before the catalogs are made below.
        b.hash = it->second.first;
        b.crc = it->second.second;
      }
      progress("pack: " + b.spec->name + (same ? " unchanged" : " changed"));
    }
  }

  // Everything goes to a fresh folder beside OUT, which replaces OUT at the end.
  const fs::path& out = target.out;
  const fs::path& stage = target.stage;
  std::error_code ec;
  // Clears what an interrupted pack may have left; CheckOutputFolder has already accepted this
  // folder for removal.
  fs::remove_all(stage, ec);
  fs::create_directories(stage);
  try {
    // Written first, so that a staging folder left by an interrupted pack carries the marker and
    // the next pack accepts it as replaceable.
    Write(stage / kOutputMarker, kOutputMarkerText);
    const std::string n = std::to_string(m.version);
    fs::path pkg = stage / "package";
    fs::path cdn = stage / "cdn" / m.platform;
    // `all` feeds the remote catalog and `packaged` the local one. Both point into `built`, which
    // must not grow from here on.
    std::vector<const BuiltBundle*> all, packaged;
    for (auto& b : built) {
      all.push_back(&b);
      if (b.spec->packaged) packaged.push_back(&b);
      Write(cdn / b.spec->name, b.bytes);
      if (b.spec->packaged) Write(pkg / "aa" / b.spec->name, b.bytes);
      progress("pack: " + b.spec->name + ": " + std::to_string(b.assets.size()) + " assets, " +
               std::to_string(b.bytes.size()) + " bytes, hash " + b.hash + (b.spec->packaged ? ", packaged" : ""));
    }
    // Direct bundles: in the package's assets folder (the packaged ones and the root), and all of them
    // beside the remote bundles on the content server.
    for (auto& [name, bytes] : directFiles) {
      // A name missing from `direct` is the root bundle, which is always packaged.
      auto it = direct.find(name);
      const bool packaged = it == direct.end() || it->second.spec->packaged;
      Write(cdn / Common::Utils::AssetsBundleManager::kPackageFolder / name, bytes);
      if (packaged) Write(pkg / Common::Utils::AssetsBundleManager::kPackageFolder / name, bytes);
      progress("pack: direct " + name + ": " + (it == direct.end() ? std::string("the manifest of ") + std::to_string(direct.size()) + " bundles"
                                                                       : std::to_string(it->second.assets.size()) + " assets") +
               ", " + std::to_string(bytes.size()) + " bytes" + (packaged ? ", packaged" : ""));
    }
    // The local catalog lists only the packaged bundles, under a placeholder in braces that is
    // stored as text. The remote one lists every ordinary bundle under the remote load path, and
    // for version 12 its id is "catalog_12".
    std::string localCatalog = Catalog(packaged, std::string("{") + engine::Catalog::kRuntimePathProperty + "}", "catalog").dump(1);
    std::string remoteCatalog = Catalog(all, m.remoteLoadPath, "catalog_" + n).dump(1);
    Write(pkg / "aa" / "catalog.json", localCatalog);
    // Taken from the same string that was written as catalog.json; hashing any other rendering of
    // the JSON would not match the file.
    Write(pkg / "aa" / "catalog.hash", Common::Utils::MD5::OfText(localCatalog));
    engine::RuntimeSettings settings;
    settings.buildTarget = m.platform;
    settings.version = n;
    // This address must agree with the file name written under cdn below: version 12 gives
    // catalog_12.hash in both places.
    settings.catalogLocations.push_back(std::make_shared<engine::Location>(
        "RemoteCatalogHash", m.remoteLoadPath + "/catalog_" + n + ".hash", engine::providers::kText, engine::ResultType::String));
    settings.catalogLocations.push_back(std::make_shared<engine::Location>(
        "LocalCatalog", std::string("{") + engine::Catalog::kRuntimePathProperty + "}/catalog.json", engine::providers::kJson,
        engine::ResultType::LocationMap));
    Write(pkg / "aa" / "settings.json", settings.ToJson().dump(1));
    Write(pkg / "aa" / "version.txt", versionText);
    // The paths already start with "Resources/", so the files keep that folder inside the package.
    for (auto& rel : resources) Write(pkg / rel, Read(src / rel));
    if (fs::exists(src / "settings.json")) Write(pkg / "settings.json", Read(src / "settings.json"));
    Write(cdn / ("catalog_" + n + ".json"), remoteCatalog);
    Write(cdn / ("catalog_" + n + ".hash"), Common::Utils::MD5::OfText(remoteCatalog));
    // Reads the catalog back from disk, so it has to follow the Write of the .json file.
    LZMASDK::CompressFileLZMA((cdn / ("catalog_" + n + ".json")).string(), (cdn / ("catalog_" + n + ".7z")).string());
    Write(cdn / "online.txt", versionText);
  } catch (...) {
    // OUT has not been touched yet, so removing the staging folder is the whole cleanup. Passing
    // ec keeps a failed removal from replacing the exception that is rethrown.
    fs::remove_all(stage, ec);
    throw;
  }
  const fs::path& old = target.old;
  // OUT.old has to be gone before OUT can take its name. The former output then stays there until
  // the new one is in place, and is deleted last.
  fs::remove_all(old, ec);
  if (fs::exists(out)) fs::rename(out, old);
  fs::rename(stage, out);
  fs::remove_all(old, ec);
  progress("pack: wrote " + out.string());
}

}  // namespace hearth::pack
