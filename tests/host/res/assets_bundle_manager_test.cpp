// Direct bundles: the naming rule, the lookup order (download folder before the package), dependencies
// loaded first, the frame-stepped loads with their progress, and the manager's answers to missing
// bundles, cycles, a missing root and names that leave their folder.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/assets/bundle_file.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "host/res/assets_bundle_manager.h"
#include "support/log_capture.h"
#include "support/test_support.h"

namespace Common::Utils {
namespace {

namespace fs = std::filesystem;
using hearth::test::LogCapture;
using hearth::test::TempDir;

// Builds small bundles in a temporary folder and loads them through the real manager, checking
// names, load order, progress and errors. The manager is a singleton that opens the root bundle
// when it is created, so a test writes its bundles first and asks for the instance afterwards.
// Synchronous loads answer at once; asynchronous ones move on only while the test steps the
// engine. Much of the evidence comes from captured log lines, so the exact wording of those
// messages matters here.
TEST(AssetsBundleNaming, FolderNamesTheBundle) {
  // Everything up to "Assets/" and the file name are dropped, and the remaining folders are
  // lowercased and joined with underscores. A .unity file gives .u3d instead of .pkg, backslashes
  // count as slashes even when doubled, and a bare file name is kept whole, as in
  // "loginview.png.pkg". Paths that name AssetBundles give the root bundle, with its case kept and
  // no ending.
  const std::pair<const char*, const char*> names[] = {
      {"Assets/Res/UI/Login/LoginView.png", "res_ui_login.pkg"},
      {"Assets\\Res\\UI\\Login\\LoginView.png", "res_ui_login.pkg"},
      {"Assets\\\\Res\\\\UI\\\\Login\\\\LoginView.png", "res_ui_login.pkg"},
      {"Assets/Res/Scenes/Room.unity", "res_scenes.u3d"},
      {"Game/Assets/Res/Pets/Cat/cat.prefab", "res_pets_cat.pkg"},
      {"Assets/AssetBundles", "AssetBundles"},
      {"AssetBundles/x", "AssetBundles"},
      {"LoginView.png", "loginview.png.pkg"},
      {"Res/UI/Icon.png", "res_ui.pkg"},
  };
  for (auto& [path, name] : names) EXPECT_EQ(AssetsBundleManager::_GenerateAssetBundleName(path), name) << path;
  // The name is what follows the last separator, but a slash in first position does not count, so
  // "/abc" stays whole.
  const std::pair<const char*, const char*> assets[] = {
      {"Assets/Res/UI/Login/LoginView.png", "LoginView.png"},
      {"Assets\\Res\\x.txt", "x.txt"},
      {"/abc", "/abc"},
      {"abc", "abc"},
  };
  for (auto& [path, name] : assets) EXPECT_EQ(AssetsBundleManager::_GetAssetNameFromPath(path), name) << path;
}

class AssetsBundleManagerTest : public ::testing::Test {
 protected:
  TempDir dir;
  // Member initialisers run before SetUp, so these hold the folders from before the test changed
  // them.
  std::string savedData = engine::Application::DataFolder();
  std::string savedPackage = engine::Application::PackageFolder();
  engine::Engine engine{engine::EngineOptions{1.0 / 60, true}};
  // Built from dir, which therefore has to be declared above.
  fs::path data = dir.path() / "data";
  fs::path package = dir.path() / "package";

  void SetUp() override {
    fs::create_directories(data);
    fs::create_directories(package / "assets");
    engine::Application::SetDataFolder(data.string());
    engine::Application::SetPackageFolder(package.string());
    // Drops a manager left by an earlier test, so the next Instance call opens the root bundle
    // from the folders set above.
    AssetsBundleManager::Release();
  }
  void TearDown() override {
    // IsNull is asked first because Instance would create a manager, and that throws when there is
    // no root bundle.
    if (!AssetsBundleManager::IsNull()) AssetsBundleManager::Instance()->UnloadAll(true);
    AssetsBundleManager::Release();
    engine::Application::SetDataFolder(savedData);
    engine::Application::SetPackageFolder(savedPackage);
  }

  static void Bundle(const fs::path& file, const std::vector<std::pair<std::string, std::string>>& texts) {
    engine::BundleWriter w;
    for (auto& [path, text] : texts) w.Add(path, engine::AssetType::Text, text);
    w.Write(file.string());
  }
  // Writes the root bundle, which has no file ending and carries the dependency lists as a Data
  // asset under a fixed path.
  void Root(const std::string& manifest) {
    engine::BundleWriter w;
    w.Add("Assets/AssetBundleManifest", engine::AssetType::Data, manifest);
    w.Write((package / "assets" / "AssetBundles").string());
  }
  // The usual tree: login needs common and fonts.
  void Standard() {
    // Fonts is needed twice, by login directly and through common, so the tests can tell whether a
    // shared dependency is loaded once and early enough.
    Root(R"({"bundles": {"res_ui_login.pkg": {"dependencies": ["res_ui_common.pkg", "res_fonts.pkg"]},
                         "res_ui_common.pkg": {"dependencies": ["res_fonts.pkg"]}, "res_fonts.pkg": {}}})");
    Bundle(package / "assets" / "res_ui_login.pkg", {{"Assets/Res/UI/Login/LoginView.txt", "packaged view"}});
    Bundle(package / "assets" / "res_ui_common.pkg", {{"Assets/Res/UI/Common/button.txt", "button"}});
    Bundle(package / "assets" / "res_fonts.pkg", {{"Assets/Res/Fonts/main.txt", "font"}});
  }
  static std::string TextOf(engine::Asset* a) {
    auto* t = dynamic_cast<engine::TextAsset*>(a);
    return t ? std::string(t->text()) : "<none>";
  }
  template <typename Pred>
  bool Frames(Pred done, int limit = 100) {
    // The condition is tested before each step and once more at the end, so success on the last
    // allowed frame counts. It runs many times and should have no side effects.
    for (int i = 0; i < limit && !done(); ++i) engine.Step();
    return done();
  }
};

TEST_F(AssetsBundleManagerTest, SyncLoadsDependenciesFirstAndTheDownloadedCopyWins) {
  Standard();
  // Has to exist before the instance is created, because the root bundle's load line is expected
  // first in the list.
  LogCapture log;
  auto m = AssetsBundleManager::Instance();
  // The manifest lists common before fonts, but common itself needs fonts, so fonts moves to the
  // front and appears once.
  EXPECT_EQ(m->GetAllDependencies("res_ui_login.pkg"), (std::vector<std::string>{"res_fonts.pkg", "res_ui_common.pkg"}));
  EXPECT_EQ(TextOf(m->LoadAssetSync("Assets/Res/UI/Login/LoginView.txt")), "packaged view");
  // Dependencies before the bundle itself.
  std::vector<std::string> loaded;
  // Cuts 18 characters, the 17 of "sync load success" and the space before them, then keeps the
  // file name of the path that is left.
  for (auto& [type, line] : log.lines())
    if (line.ends_with("sync load success")) loaded.push_back(fs::path(line.substr(0, line.size() - 18)).filename().string());
  EXPECT_EQ(loaded, (std::vector<std::string>{"AssetBundles", "res_fonts.pkg", "res_ui_common.pkg", "res_ui_login.pkg"}));
  // Short names: with or without the ending, in any case; the path as stored too.
  auto info = m->GetAssetBundleInfo("RES_UI_LOGIN.PKG");
  EXPECT_EQ(info->Name(), "res_ui_login.pkg");
  EXPECT_EQ(info->EntryFor("loginview"), "Assets/Res/UI/Login/LoginView.txt");
  EXPECT_EQ(info->EntryFor("Assets/Res/UI/Login/LoginView.txt"), "Assets/Res/UI/Login/LoginView.txt");
  EXPECT_EQ(info->RefCount, 2);

  // A copy in the persistent data folder is taken over the package's, from the next request on.
  Bundle(data / "res_ui_login.pkg", {{"Assets/Res/UI/Login/LoginView.txt", "downloaded view"}});
  // The new manager holds no open bundles and has to look up the file again, which is when the
  // data folder's copy is found.
  m->UnloadAll(true);
  AssetsBundleManager::Release();
  m = AssetsBundleManager::Instance();
  EXPECT_EQ(TextOf(m->LoadAssetSync("Assets/Res/UI/Login/LoginView.txt")), "downloaded view");
  // The two maps tell where a bundle was found: m_cacheAssetsBundle for the data folder,
  // m_localAssetsBundle for the package. The root has no downloaded copy and still comes from the
  // package.
  EXPECT_EQ(m->m_cacheAssetsBundle.count("res_ui_login.pkg"), 1u);
  EXPECT_EQ(m->m_localAssetsBundle.count("res_ui_login.pkg"), 0u);
  EXPECT_EQ(m->GetAssetBundleInfo(AssetsBundleManager::kRootBundle)->Name(), "AssetBundles");
}

TEST_F(AssetsBundleManagerTest, AssetProgressIsMonotoneInItsThirdsAndEndsAtOne) {
  Standard();
  auto m = AssetsBundleManager::Instance();
  std::vector<float> seen;
  engine::Asset* asset = nullptr;
  bool called = false;
  auto record = m->LoadAssetAsync("Assets/Res/UI/Login/LoginView.txt", [&](engine::Asset* a) { asset = a, called = true; },
                                  [&](float p) { seen.push_back(p); });
  ASSERT_TRUE(record);
  // Counts the dependencies, fonts and common, without the login bundle itself.
  EXPECT_EQ(record->TotalCount(), 2u);
  ASSERT_TRUE(Frames([&] { return called; }));
  EXPECT_EQ(TextOf(asset), "packaged view");
  ASSERT_FALSE(seen.empty());
  // Equal neighbours are allowed, so a report may repeat a value but not fall back.
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_FLOAT_EQ(seen.back(), 1.f);
  // Holds two thirds, about 0.667. One report must lie below it and one strictly between it and 1,
  // so a jump from 0.6 straight to 1 would fail.
  const float third = 2.f / 3.f;
  EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [&](float p) { return p < third; }));
  EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [&](float p) { return p > third && p < 1.f; }));
  EXPECT_TRUE(record->IsDone());
  EXPECT_FLOAT_EQ(record->Progress(), 1.f);
  EXPECT_EQ(record->LoadedCount(), 2u);
  EXPECT_TRUE(m->GetAssetBundleInfo("res_fonts.pkg")->IsDone());
}

TEST_F(AssetsBundleManagerTest, ADependencyAlreadyLoadingIsAwaitedNotLoadedTwice) {
  Standard();
  LogCapture log;
  auto m = AssetsBundleManager::Instance();
  engine::Bundle* common = nullptr;
  engine::Bundle* login = nullptr;
  m->LoadAsyncEx("Assets/Res/UI/Common/button.txt", [&](engine::Bundle* b) { common = b; }, nullptr);
  // Requested before any frame has run, so common and fonts are still being loaded for the first
  // request.
  m->LoadAsyncEx("Assets/Res/UI/Login/LoginView.txt", [&](engine::Bundle* b) { login = b; }, nullptr);
  ASSERT_TRUE(Frames([&] { return common && login; }));
  int commonLoads = 0, fontLoads = 0;
  for (auto& [type, line] : log.lines()) {
    // Adds 1 for each matching line, so a second load would make the count 2.
    commonLoads += line == "[AssetBundleInfo]: res_ui_common.pkg async load success!";
    fontLoads += line == "[AssetBundleInfo]: res_fonts.pkg async load success!";
  }
  EXPECT_EQ(commonLoads, 1);
  EXPECT_EQ(fontLoads, 1);
  EXPECT_EQ(engine::Bundle::AllLoaded().size(), 4u);  // root, fonts, common, login: each once
}

TEST_F(AssetsBundleManagerTest, MissingBundlesCyclesAndEscapingNamesEndWithErrorsNamingThem) {
  LogCapture log;
  // Three different failures: a and b need each other, gone is listed but has no file, and
  // unlisted is missing from the manifest altogether.
  Root(R"({"bundles": {"res_a.pkg": {"dependencies": ["res_b.pkg"]}, "res_b.pkg": {"dependencies": ["res_a.pkg"]},
                       "res_ui_login.pkg": {"dependencies": ["res_gone.pkg"]}, "res_gone.pkg": {},
                       "res_odd.pkg": {"dependencies": ["res_unlisted.pkg"]}}})");
  Bundle(package / "assets" / "res_a.pkg", {{"Assets/Res/A/a.txt", "a"}});
  Bundle(package / "assets" / "res_b.pkg", {{"Assets/Res/B/b.txt", "b"}});
  Bundle(package / "assets" / "res_ui_login.pkg", {{"Assets/Res/UI/Login/LoginView.txt", "view"}});
  Bundle(package / "assets" / "res_odd.pkg", {{"Assets/Res/Odd/o.txt", "o"}});
  auto m = AssetsBundleManager::Instance();
  // Searches all lines since the test began, apart from plain Log ones, so a match may come from
  // an earlier load.
  auto has = [&](const std::string& text) {
    // Errors, and the exceptions that ended a load's task.
    return std::any_of(log.lines().begin(), log.lines().end(), [&](const auto& l) {
      return l.first != engine::LogType::Log && l.second.find(text) != std::string::npos;
    });
  };
  // Synchronous: nothing, and the error says why.
  EXPECT_EQ(m->LoadAssetSync("Assets/Res/A/a.txt"), nullptr);
  EXPECT_TRUE(has("dependency cycle: res_a.pkg -> res_b.pkg -> res_a.pkg"));
  EXPECT_EQ(m->LoadAssetSync("Assets/Res/UI/Login/LoginView.txt"), nullptr);
  // A missing dependency is reported twice, by the bundle that needs it and by the bundle that
  // could not be opened.
  EXPECT_TRUE(has("[AssetBundleInfo]: res_ui_login.pkg async load dependency failed"));
  EXPECT_TRUE(has("res_gone.pkg sync load failed"));
  EXPECT_EQ(m->LoadAssetSync("Assets/Res/Odd/o.txt"), nullptr);
  EXPECT_TRUE(has("res_odd.pkg depends on res_unlisted.pkg, which is not in the bundle manifest"));
  // Asynchronous: the asset callback still comes, with nothing, in a bounded number of frames.
  for (const char* path : {"Assets/Res/A/a.txt", "Assets/Res/UI/Login/LoginView.txt", "Assets/Res/Nowhere/x.txt"}) {
    bool called = false;
    // Starts as a non-null marker that is never dereferenced, so a null afterwards proves that the
    // callback passed null.
    engine::Asset* asset = reinterpret_cast<engine::Asset*>(1);
    m->LoadAssetAsync(path, [&](engine::Asset* a) { asset = a, called = true; }, nullptr);
    EXPECT_TRUE(Frames([&] { return called; })) << path;
    EXPECT_EQ(asset, nullptr) << path;
  }
  EXPECT_TRUE(has("[AssetBundleInfo]: res_nowhere.pkg async load failed"));
  // Names from scripts that leave the folder are refused.
  EXPECT_EQ(m->GetAssetBundleInfo("../outside.pkg"), nullptr);
  // An absolute path is refused just like one that climbs out with "..", and both give a null
  // result instead of an exception.
  EXPECT_EQ(m->GetAssetBundleInfo("/etc/passwd"), nullptr);
  EXPECT_TRUE(has("the bundle name \"../outside.pkg\" leaves the bundle folder; refused"));
}

TEST_F(AssetsBundleManagerTest, AMissingRootFailsTheCreationAndARootWithoutManifestLoadsWithoutDependencies) {
  LogCapture log;
  try {
    AssetsBundleManager::Instance();
    ADD_FAILURE() << "created without a root bundle";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("the root bundle AssetBundles did not load"), std::string::npos) << e.what();
  }
  // A failed creation leaves no half-built instance behind, so the Instance call below can try
  // again once the root exists.
  EXPECT_TRUE(AssetsBundleManager::IsNull());
  Bundle(package / "assets" / "AssetBundles", {{"Assets/readme.txt", "no manifest"}});
  Bundle(package / "assets" / "res_fonts.pkg", {{"Assets/Res/Fonts/main.txt", "font"}});
  auto m = AssetsBundleManager::Instance();
  // Without a manifest there is no dependency list to return, and the load below goes ahead with
  // the bundle alone.
  EXPECT_FALSE(m->GetAllDependencies("res_fonts.pkg"));
  EXPECT_EQ(TextOf(m->LoadAssetSync("Assets/Res/Fonts/main.txt")), "font");
}

}  // namespace
}  // namespace Common::Utils
