// hearth pack and the paths it is given: OUT never overlaps the source tree, only folders the packer
// wrote (or empty ones) are replaced, and files come only from inside the tree, links included.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>

#include "pack/output_folder.h"
#include "support/test_support.h"
#include "tools/pack_tree_fixture.h"

namespace {

using hearth::test::ReadFile;
using hearth::test::RunCommand;
using hearth::test::TempDir;
using hearth::test::WriteFile;
using hearth::test::pack::Entries;
using hearth::test::pack::MakeTree;
using hearth::test::pack::Manifest;
using hearth::test::pack::Pack;
using hearth::test::pack::Tree;
using nlohmann::json;
namespace fs = std::filesystem;

// Each test builds a source tree in its own temporary folder, arranges output folders or links
// around it, and runs the packer. Pack returns its error text, empty on success, and Has looks for
// the expected words in it. A refusal is checked by listing the whole test folder with Entries
// before and after, which must be equal; a successful pack is checked through Tree, which gives
// the files under one folder with their contents. In the table tests the order is fixed: MakeTree,
// the case's own preparation, the listing, then Pack.
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// An output folder is replaced whole, so one that is or holds the source would take the source
// with it. The paths have to be compared by where they lead, not by their spelling:
// "src/Assets/../" and a link to src are both src.
TEST(PackPaths, RefusesAnOutputThatIsHoldsOrSitsInsideTheSource) {
  struct Case {
    const char* name;
    const char* src;  // under the test folder
    const char* out;
    const char* says;
    // Does nothing by default, so cases that need no link leave it out.
    std::function<void(const fs::path&)> prepare = [](const fs::path&) {};
  } cases[] = {
      {"OUT is SRC", "src", "src", "is the source tree"},
      {"OUT is SRC with a slash", "src", "src/", "is the source tree"},
      {"OUT is SRC by a roundabout name", "src", "src/Assets/../", "is the source tree"},
      {"OUT inside SRC", "src", "src/out", "is inside the source tree"},
      {"OUT deep inside SRC", "src", "src/Assets/Res/out", "is inside the source tree"},
      {"OUT holds SRC", "work/src", "work", "holds the source tree"},
      {"OUT is a link to SRC", "src", "link", "is the source tree",
       [](const fs::path& d) { fs::create_directory_symlink(d / "src", d / "link"); }},
      {"OUT is inside SRC through a link", "src", "link/out", "is inside the source tree",
       [](const fs::path& d) { fs::create_directory_symlink(d / "src", d / "link"); }},
      {"OUT holds SRC through a link", "work/src", "link", "holds the source tree",
       [](const fs::path& d) { fs::create_directory_symlink(d / "work", d / "link"); }},
      {"SRC is a link into OUT", "link", "work", "holds the source tree",
       [](const fs::path& d) { fs::create_directory_symlink(d / "work/src", d / "link"); }},
      // OUT.part and OUT.old are removed whole as well.
      {"the staging folder is SRC", "x.part", "x", "the staging folder"},
      {"the old-output folder is SRC", "x.old", "x", "the folder of the previous output"},
      {"the staging folder holds SRC", "x.part/src", "x", "the staging folder"},
  };
  for (auto& c : cases) {
    TempDir dir;
    // When SRC is itself the link, the real tree goes to work/src, where the link will point.
    // Building it at "link" would take the name that prepare needs.
    const bool viaLink = std::string(c.src) == "link";
    MakeTree(dir.path() / (viaLink ? "work/src" : c.src));
    // Runs before the listing, so that the links it makes count as part of the starting state.
    c.prepare(dir.path());
    const auto before = Entries(dir.path());
    std::string error = Pack(dir.path() / c.src, dir.path() / c.out);
    EXPECT_TRUE(Has(error, c.says)) << c.name << ": " << error;
    // The listing covers the folder around OUT too, so a leftover OUT.part or OUT.old would show
    // as well.
    EXPECT_EQ(Entries(dir.path()), before) << c.name << ": something was written or removed";
  }
}

TEST(PackPaths, TheCommandRefusesSrcSrcWithAnErrorAndKeepsTheTree) {
  TempDir dir;
  MakeTree(dir.path() / "src");
  const auto before = Entries(dir.path());
  // The line goes through a shell; the quotes keep each path one word.
  auto r = RunCommand(std::string(HEARTH_BINARY) + " pack --quiet '" + (dir.path() / "src").string() + "' '" +
                      (dir.path() / "src").string() + "'");
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_TRUE(Has(r.output, "hearth pack: the output folder")) << r.output;
  EXPECT_TRUE(Has(r.output, "is the source tree")) << r.output;
  EXPECT_EQ(Entries(dir.path()), before);
}

// A folder may be replaced if it is absent, empty or recognised as the packer's own output. The
// names beside it, OUT.part and OUT.old, are held to the same care, because the packer clears them
// too.
TEST(PackPaths, ReplacesOnlyFoldersItWroteOrEmptyOnes) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> prepare;  // given the test folder; OUT is <it>/out
    const char* says;                              // "" when the pack goes ahead
  } cases[] = {
      {"OUT absent", [](const fs::path&) {}, ""},
      {"OUT an empty folder", [](const fs::path& d) { fs::create_directories(d / "out"); }, ""},
      {"OUT a folder of the user's", [](const fs::path& d) { WriteFile(d / "out/thesis.txt", "years of work"); },
       "was not written by hearth pack"},
      {"OUT a file", [](const fs::path& d) { WriteFile(d / "out", "a file"); }, "was not written by hearth pack"},
      {"OUT.part a folder of the user's", [](const fs::path& d) { WriteFile(d / "out.part/notes.txt", "mine"); },
       "the staging folder"},
      {"OUT.old a folder of the user's", [](const fs::path& d) { WriteFile(d / "out.old/notes.txt", "mine"); },
       "the folder of the previous output"},
      {"OUT.part a link", [](const fs::path& d) {
         // The link is refused for being a link, and the folder behind it keeps its notes.
         WriteFile(d / "elsewhere/notes.txt", "mine");
         fs::create_directory_symlink(d / "elsewhere", d / "out.part");
       }, "is a symbolic link"},
      {"OUT with package/ and cdn/ but other things too", [](const fs::path& d) {
         // This has the layout that is accepted without a marker, package/ with its catalog and
         // cdn/, but the extra file beside them means the folder is no longer taken for the
         // packer's.
         WriteFile(d / "out/package/aa/catalog.json", "{}");
         fs::create_directories(d / "out/cdn");
         WriteFile(d / "out/thesis.txt", "years of work");
       }, "was not written by hearth pack"},
  };
  for (auto& c : cases) {
    TempDir dir;
    MakeTree(dir.path() / "src");
    c.prepare(dir.path());
    const auto before = Entries(dir.path());
    std::string error = Pack(dir.path() / "src", dir.path() / "out");
    // An empty `says` marks the cases where packing must succeed.
    if (*c.says == 0) {
      EXPECT_EQ(error, "") << c.name;
      EXPECT_TRUE(fs::is_regular_file(dir.path() / "out/package/aa/catalog.json")) << c.name;
      // The marker is what lets the next run replace this folder, so it must be there whether OUT
      // was absent or empty before.
      EXPECT_EQ(ReadFile(dir.path() / "out/.hearth-pack"), hearth::pack::kOutputMarkerText) << c.name;
    } else {
      EXPECT_TRUE(Has(error, c.says)) << c.name << ": " << error;
      EXPECT_EQ(Entries(dir.path()), before) << c.name;
    }
  }
}

// The steps build on each other: each one changes what the last pack left and packs the same
// source again, so the result must equal `first` every time. Their order matters.
TEST(PackPaths, AnEarlierOutputIsReplacedWholeAndOneBehindALinkStaysBehindIt) {
  TempDir dir;
  const fs::path src = dir.path() / "src";
  MakeTree(src);
  ASSERT_EQ(Pack(src, dir.path() / "out"), "");
  const auto first = Tree(dir.path() / "out");
  // Marked: replaced, leftovers in it included (the marker says the whole folder is the packer's).
  WriteFile(dir.path() / "out/cdn/Android/stale.bundle", "old");
  ASSERT_EQ(Pack(src, dir.path() / "out"), "");
  // stale.bundle is not in `first`, so the comparison fails if any of the old folder is merged
  // into the new one.
  EXPECT_EQ(Tree(dir.path() / "out"), first);
  // Written before the marker existed: exactly package/ and cdn/ with the packaged catalog.
  fs::remove(dir.path() / "out/.hearth-pack");
  ASSERT_EQ(Pack(src, dir.path() / "out"), "");
  EXPECT_EQ(Tree(dir.path() / "out"), first);
  // Killed while swapping: OUT.part and OUT.old carry the marker and are cleared.
  fs::copy(dir.path() / "out", dir.path() / "out.part", fs::copy_options::recursive);
  // Both copies carry the marker because the pack just before wrote it again. Without it these
  // folders would be refused as the user's.
  fs::copy(dir.path() / "out", dir.path() / "out.old", fs::copy_options::recursive);
  ASSERT_EQ(Pack(src, dir.path() / "out"), "");
  EXPECT_FALSE(fs::exists(dir.path() / "out.part"));
  EXPECT_FALSE(fs::exists(dir.path() / "out.old"));
  // OUT given as a link: the folder it leads to is replaced and the link still leads there.
  fs::rename(dir.path() / "out", dir.path() / "real");
  fs::create_directory_symlink(dir.path() / "real", dir.path() / "out");
  ASSERT_EQ(Pack(src, dir.path() / "out"), "");
  // is_symlink looks at the link itself, so this fails if the packer put a real folder in its
  // place; the next check reads the new files through the real folder.
  EXPECT_TRUE(fs::is_symlink(dir.path() / "out"));
  EXPECT_EQ(Tree(dir.path() / "real"), first);
  EXPECT_FALSE(fs::exists(dir.path() / "out.part"));
}

// Following such a link would copy files from outside the source into the output. Every kind of
// input is tried: resources, assets, scripts, the version file, the settings and the manifest.
TEST(PackPaths, ALinkLeavingTheTreeIsAnErrorNamingIt) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& src, const fs::path& outside)> prepare;
    // For a linked folder this is the folder, not a file reached through it: the error names the
    // link to be changed.
    const char* link;  // under SRC
  } cases[] = {
      {"a resource", [](const fs::path& s, const fs::path& o) {
         fs::create_symlink(o / "secret.txt", s / "Resources/leak.json");
       }, "Resources/leak.json"},
      {"a resource by a relative link", [](const fs::path& s, const fs::path&) {
         // A relative link is resolved from the folder it sits in: from src/Resources,
         // ../../outside is the `outside` folder next to src.
         fs::create_symlink("../../outside/secret.txt", s / "Resources/leak.json");
       }, "Resources/leak.json"},
      {"an asset", [](const fs::path& s, const fs::path& o) {
         fs::create_symlink(o / "secret.txt", s / "Assets/Res/UI/leak.txt");
       }, "Assets/Res/UI/leak.txt"},
      {"a folder of assets", [](const fs::path& s, const fs::path& o) {
         // A folder link is an error only when it leads outside; one that stays within the tree is
         // passed over, as the next test shows.
         fs::create_directory_symlink(o, s / "Assets/Res/UI/more");
       }, "Assets/Res/UI/more"},
      {"a script", [](const fs::path& s, const fs::path& o) {
         WriteFile(o / "evil.lua", "return 0\n");
         fs::create_symlink(o / "evil.lua", s / "Assets/Scripts/Evil.lua");
       }, "Assets/Scripts/Evil.lua"},
      {"the scripts folder", [](const fs::path& s, const fs::path& o) {
         // The folder is moved out and linked back, so each script can still be read at its old
         // path and the link is the only thing wrong.
         fs::rename(s / "Assets/Scripts", o / "Scripts");
         fs::create_directory_symlink(o / "Scripts", s / "Assets/Scripts");
       }, "Assets/Scripts"},
      {"the Resources folder", [](const fs::path& s, const fs::path& o) {
         fs::rename(s / "Resources", o / "Resources");
         fs::create_directory_symlink(o / "Resources", s / "Resources");
       }, "Resources"},
      {"the version file", [](const fs::path& s, const fs::path& o) {
         // The real file has to go first, since create_symlink fails on a name already taken.
         fs::remove(s / "version.txt");
         fs::create_symlink(o / "secret.txt", s / "version.txt");
       }, "version.txt"},
      {"a folder on the version file's path", [](const fs::path& s, const fs::path& o) {
         // Here version.txt is an ordinary file with good contents and the link is a folder above
         // it, so checking only the last part of the path would miss it.
         json m = Manifest();
         m["versionFile"] = "meta/version.txt";
         WriteFile(s / "content.json", m.dump());
         WriteFile(o / "version.txt", "version = { res_ver = 3, }\n");
         fs::create_directory_symlink(o, s / "meta");
       }, "meta"},
      {"the build settings", [](const fs::path& s, const fs::path& o) {
         fs::rename(s / "settings.json", o / "settings.json");
         fs::create_symlink(o / "settings.json", s / "settings.json");
       }, "settings.json"},
      {"the manifest", [](const fs::path& s, const fs::path& o) {
         fs::rename(s / "content.json", o / "content.json");
         fs::create_symlink(o / "content.json", s / "content.json");
       }, "content.json"},
  };
  for (auto& c : cases) {
    TempDir dir;
    const fs::path src = dir.path() / "src", outside = dir.path() / "outside";
    MakeTree(src);
    // This also creates the outside folder, which the renames in prepare need, so it comes before
    // them.
    WriteFile(outside / "secret.txt", "the host's secret");
    c.prepare(src, outside);
    // `outside` lies within the test folder, so changes there would show in this listing too.
    const auto before = Entries(dir.path());
    std::string error = Pack(src, dir.path() / "out");
    EXPECT_TRUE(Has(error, "the symbolic link " + (src / c.link).string() + " leads out of the source tree"))
        << c.name << ": " << error;
    EXPECT_EQ(Entries(dir.path()), before) << c.name << ": something was written";
  }
}

// What counts is where a link leads, not how it is written: relative and absolute links to files
// in the tree both pack, under the link's name with the target's contents.
TEST(PackPaths, LinksWithinTheTreePackUnderTheirOwnNames) {
  TempDir dir;
  const fs::path src = dir.path() / "src";
  json m = Manifest();
  m["versionFile"] = "meta/version.txt";
  MakeTree(src, m);
  fs::create_directories(src / "meta");
  // Resolved from src/meta, this leads to src/version.txt, so the manifest's version path is a
  // link that stays inside.
  fs::create_symlink("../version.txt", src / "meta/version.txt");
  fs::create_symlink("Prefabs/UICanvas.json", src / "Resources/Alias.json");
  fs::create_symlink("hello.txt", src / "Assets/Res/UI/again.txt");
  fs::create_symlink(src / "Assets/Res/UI/hello.txt", src / "Assets/Res/UI/absolute.txt");
  fs::create_directory_symlink("Icons", src / "Assets/Res/UI/IconsToo");  // folders are not followed
  // A link to nothing is left out without an error; the last key check relies on that.
  fs::create_symlink("nothing-here.txt", src / "Assets/Res/UI/dangling.txt");
  ASSERT_EQ(Pack(src, dir.path() / "out"), "");
  auto files = Tree(dir.path() / "out");
  EXPECT_EQ(files["package/aa/version.txt"], "version = { res_ver = 3, }\n");
  // The alias and its target are both written, each as a file with the same contents.
  EXPECT_EQ(files["package/Resources/Alias.json"], R"({"name":"UICanvas"})");
  EXPECT_EQ(files["package/Resources/Prefabs/UICanvas.json"], R"({"name":"UICanvas"})");
  // The 3 in the catalog's name matches res_ver in the version text checked above.
  json catalog = json::parse(files["cdn/Android/catalog_3.json"]);
  std::set<std::string> keys;
  for (auto& l : catalog["locations"]) keys.insert(l["primaryKey"].get<std::string>());
  for (const char* k : {"Assets/Res/UI/hello.txt", "Assets/Res/UI/again.txt", "Assets/Res/UI/absolute.txt",
                        "Assets/Res/UI/Icons/cat.png"})
    EXPECT_TRUE(keys.count(k)) << k;
  // cat.png is in the catalog once, by its real folder, and not a second time through the folder
  // link.
  EXPECT_FALSE(keys.count("Assets/Res/UI/IconsToo/cat.png"));
  EXPECT_FALSE(keys.count("Assets/Res/UI/dangling.txt"));
  // Nothing was written outside OUT.
  EXPECT_EQ(Entries(dir.path()).count("Resources"), 0u);
}

}  // namespace
