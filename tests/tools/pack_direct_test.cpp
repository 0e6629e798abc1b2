// hearth pack and direct bundles: one bundle per folder named by it, the root bundle with their
// manifest, the dependencies the content source gives, and the checks of dialogue trees.
#include <gtest/gtest.h>

#include "engine/assets/bundle.h"
#include "host/res/bundle_manifest.h"
#include "support/test_support.h"
#include "tools/pack_tree_fixture.h"

namespace {

using hearth::test::TempDir;
using hearth::test::WriteFile;
using hearth::test::pack::MakeTree;
using hearth::test::pack::Manifest;
using hearth::test::pack::Pack;
using nlohmann::json;
namespace fs = std::filesystem;

// The tests build a small source tree in a temporary folder, pack it, and check either the bundles
// written or the error text, where an empty string from Pack means success. WithDirect appends
// bundle entries to the fixture's manifest, and DirectFiles writes the files that those entries
// match, so a direct-bundle case calls MakeTree, then DirectFiles, then Pack. The first test reads
// the written bundles back through the engine's own loader. The second runs a table of bad inputs,
// each of which must be refused by name and leave no output folder.
json WithDirect(json extra) {
  json m = Manifest();
  for (auto& b : extra) m["bundles"].push_back(b);
  return m;
}

// Each folder that holds files gives one bundle, named by its path below Assets in lower case with
// underscores: Assets/Res/Direct/Corner becomes res_direct_corner.pkg. The two Corner files
// therefore share a bundle, and the three folders make three.
void DirectFiles(const fs::path& src) {
  WriteFile(src / "Assets/Res/Direct/Corner/Corner.prefab", R"({"name":"Corner"})");
  WriteFile(src / "Assets/Res/Direct/Corner/line.txt", "hi");
  WriteFile(src / "Assets/Res/Direct/Common/texts.json", R"({"a":1})");
  WriteFile(src / "Assets/Res/Shared/Fonts/f.txt", "font");
}

TEST(PackDirect, WritesAFolderBundleEachAndTheRootWithTheirManifest) {
  TempDir dir;
  // One entry can make several bundles: the pattern of "screens" covers Corner and Common, and its
  // dependency list goes to both. The entry's own name does not appear in the file names.
  MakeTree(dir.path() / "src", WithDirect(json::array(
      {{{"name", "screens"}, {"direct", true}, {"packaged", true}, {"assets", {"Assets/Res/Direct/**"}},
        {"dependencies", {"res_shared_fonts.pkg"}}},
       {{"name", "fonts"}, {"direct", true}, {"packaged", false}, {"assets", {"Assets/Res/Shared/**"}}}})));
  DirectFiles(dir.path() / "src");
  ASSERT_EQ(Pack(dir.path() / "src", dir.path() / "out"), "");
  const fs::path pkg = dir.path() / "out/package/assets", cdn = dir.path() / "out/cdn/Android/assets";
  // AssetBundles is the root bundle that holds the manifest, so it has to be in the package as
  // well as on the content server.
  for (const char* name : {"AssetBundles", "res_direct_corner.pkg", "res_direct_common.pkg"}) {
    EXPECT_TRUE(fs::exists(pkg / name)) << name;
    EXPECT_TRUE(fs::exists(cdn / name)) << name;
  }
  EXPECT_FALSE(fs::exists(pkg / "res_shared_fonts.pkg"));  // not packaged: on the content server only
  EXPECT_TRUE(fs::exists(cdn / "res_shared_fonts.pkg"));
  std::string error;
  engine::Bundle* corner = engine::Bundle::LoadFromFile((pkg / "res_direct_corner.pkg").string(), 0, error);
  ASSERT_TRUE(corner) << error;
  EXPECT_EQ(corner->GetAllAssetNames(),
            (std::vector<std::string>{"Assets/Res/Direct/Corner/Corner.prefab", "Assets/Res/Direct/Corner/line.txt"}));
  // The test owns what LoadFromFile returns and deletes it. The asset taken from the root below is
  // not deleted on its own.
  delete corner;
  engine::Bundle* root = engine::Bundle::LoadFromFile((pkg / "AssetBundles").string(), 0, error);
  ASSERT_TRUE(root) << error;
  auto* data = dynamic_cast<engine::DataAsset*>(root->LoadAsset("Assets/AssetBundleManifest"));
  ASSERT_TRUE(data);
  auto manifest = Common::Utils::BundleManifest::FromJson(data->data(), error);
  ASSERT_TRUE(manifest) << error;
  // The manifest is the one read from the package, yet it lists res_shared_fonts.pkg, which is not
  // packaged: it describes the direct bundles of both places.
  EXPECT_EQ(manifest->GetAllAssetBundles(),
            (std::vector<std::string>{"res_direct_common.pkg", "res_direct_corner.pkg", "res_shared_fonts.pkg"}));
  EXPECT_EQ(manifest->GetAllDependencies("res_direct_corner.pkg", error), (std::vector<std::string>{"res_shared_fonts.pkg"}));
  delete root;
  // Direct bundles are not in the catalog.
  EXPECT_EQ(hearth::test::ReadFile(dir.path() / "out/cdn/Android/catalog_3.json").find("Direct"), std::string::npos);
}

TEST(PackDirect, RefusesWrongDependenciesAndBadDialogueTreesNamingThem) {
  const std::string goodTree = R"({"nodes": [{"id": "a", "type": "Statement", "statement": {"text": "hi"}}]})";
  // In the cycle case "s" covers Corner and Common, so both depend on the fonts bundle, which
  // depends on Common. The error names only the loop, common -> fonts -> common, and leaves out
  // Corner, which leads into it.
  struct Case {
    const char* name;
    // Entries for WithDirect; an empty array leaves the fixture's manifest as it is, so those
    // cases fail on talk.dtree alone.
    json bundles;
    std::string tree;  // written as Assets/Res/UI/talk.dtree when set
    // A part of the error, not the whole of it, since it is looked up with find.
    const char* says;
  } cases[] = {
      {"unknown dependency",
       {{{"name", "s"}, {"direct", true}, {"assets", {"Assets/Res/Direct/**"}}, {"dependencies", {"res_nowhere.pkg"}}}},
       "", "bundle s.bundle: the dependency res_nowhere.pkg is not a direct bundle of this tree"},
      {"cycle",
       {{{"name", "s"}, {"direct", true}, {"assets", {"Assets/Res/Direct/**"}}, {"dependencies", {"res_shared_fonts.pkg"}}},
        {{"name", "f"}, {"direct", true}, {"assets", {"Assets/Res/Shared/**"}}, {"dependencies", {"res_direct_common.pkg"}}}},
       "", "dependency cycle: res_direct_common.pkg -> res_shared_fonts.pkg -> res_direct_common.pkg"},
      {"script bundle in a direct bundle",
       {{{"name", "s"}, {"direct", true}, {"assets", {"Assets/Res/Text/**"}}}},
       "", "is in two bundles"},
      {"dependencies on a catalog bundle",
       {{{"name", "s"}, {"assets", {"Assets/Res/Direct/**"}}, {"dependencies", {"x.pkg"}}}},
       "", "\"dependencies\" is a list of direct bundle names, for a direct bundle"},
      {"tree naming a missing node", json::array(),
       R"({"nodes": [{"id": "a", "type": "Statement", "statement": {}, "next": ["b"]}]})",
       "bundle ui.bundle: Assets/Res/UI/talk.dtree: not a dialogue tree: node \"a\": \"next\" names node \"b\", which is not in the tree"},
      {"tree that is not JSON", json::array(), "{", "Assets/Res/UI/talk.dtree: not JSON"},
      {"tree with a cycle that never waits", json::array(),
       R"({"variables": {"v": 1}, "nodes": [{"id": "a", "type": "Condition", "condition": {"type": "CheckInt", "variable": "v"},
          "next": ["a"]}]})",
       "Assets/Res/UI/talk.dtree: nodes \"a\" -> \"a\" form a cycle that never waits for the player"},
  };
  for (auto& c : cases) {
    TempDir dir;
    MakeTree(dir.path() / "src", WithDirect(c.bundles));
    // Written for every case, so that the Direct and Shared patterns have files to match and the
    // refusal comes from the fault under test.
    DirectFiles(dir.path() / "src");
    if (!c.tree.empty()) WriteFile(dir.path() / "src/Assets/Res/UI/talk.dtree", c.tree);
    std::string error = Pack(dir.path() / "src", dir.path() / "out");
    EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
    // A refusal must not leave a partly written output behind.
    EXPECT_FALSE(fs::exists(dir.path() / "out")) << c.name;
  }
  // A sound tree packs.
  TempDir dir;
  // The same path with a good tree and the plain manifest shows that the refusals above come from
  // what the trees say, not from the file being there.
  MakeTree(dir.path() / "src");
  WriteFile(dir.path() / "src/Assets/Res/UI/talk.dtree", goodTree);
  EXPECT_EQ(Pack(dir.path() / "src", dir.path() / "out"), "");
}

}  // namespace
