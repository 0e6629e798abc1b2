// hearth pack: a source tree becomes a package and a CDN tree whose catalogs, hashes, LZMA catalog,
// script bundle and bundles agree with each other and load in the engine; the same input gives the same
// bytes; --previous keeps unchanged bundles; bad trees fail with a clear error and leave OUT alone.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <nlohmann/json.hpp>

#include "engine/assets/bundle_file.h"
#include "engine/assets/catalog.h"
#include "engine/assets/texture.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "host/common/build_settings.h"
#include "host/net/lzma_sdk.h"
#include "host/net/md5.h"
#include "pack/manifest.h"
#include "pack/packer.h"
#include "support/test_support.h"
#include "tools/pack_tree_fixture.h"

namespace {

using hearth::test::ReadFile;
using hearth::test::TempDir;
using hearth::test::WriteFile;
using hearth::test::pack::Manifest;
using hearth::test::pack::MakeTree;
using hearth::test::pack::Pack;
using hearth::test::pack::Tree;
using nlohmann::json;
namespace fs = std::filesystem;

// Gives a copy of the first location whose data names this bundle, or a null json when there is
// none, so callers test is_null() before they read fields. The contains check must come first: the
// catalog is const here, and operator[] on a const json may not be given a key that is absent.
json BundleRecord(const json& catalog, const std::string& name) {
  for (auto& l : catalog["locations"])
    if (l.contains("data") && l["data"]["bundleName"] == name) return l;
  return nullptr;
}

// Packs the fixture tree once and checks the results against each other: hash files against
// catalogs, catalog records against bundle bytes, package against CDN tree. Expected hashes and
// sizes are computed from the packed bytes, so a change of format needs no new constants here.
TEST(Pack, WritesAPackageAndACdnTreeThatAgree) {
  TempDir dir;
  MakeTree(dir.path() / "src");
  ASSERT_EQ(Pack(dir.path() / "src", dir.path() / "out"), "");
  // Later checks read this snapshot and not the disk. Looking up a missing name with operator[]
  // would add an empty entry, so presence is tested with count first; a stray entry would also
  // upset the comparison with the second pack at the end.
  auto files = Tree(dir.path() / "out");
  for (const char* f : {"package/aa/catalog.json", "package/aa/catalog.hash", "package/aa/settings.json",
                        "package/aa/version.txt", "package/aa/ui.bundle", "package/Resources/Prefabs/UICanvas.json",
                        "package/settings.json", "cdn/Android/catalog_3.json", "cdn/Android/catalog_3.hash",
                        "cdn/Android/catalog_3.7z", "cdn/Android/online.txt", "cdn/Android/ui.bundle",
                        "cdn/Android/room.bundle", ".hearth-pack"})
    EXPECT_TRUE(files.count(f)) << f;
  EXPECT_FALSE(files.count("package/aa/room.bundle"));  // not packaged
  // These are the bytes MakeTree wrote to version.txt, taken over unchanged under two names.
  EXPECT_EQ(files["cdn/Android/online.txt"], "version = { res_ver = 3, }\n");
  EXPECT_EQ(files["package/aa/version.txt"], files["cdn/Android/online.txt"]);

  // The 3 in the catalog's file name is the manifest's version; the --previous test sets 4 and
  // reads catalog_4.json.
  const std::string remote = files["cdn/Android/catalog_3.json"];
  // The hash file holds the MD5 text and nothing else: a trailing newline would break both this
  // equality and the length of 32.
  EXPECT_EQ(files["cdn/Android/catalog_3.hash"], Common::Utils::MD5::OfText(remote));
  EXPECT_EQ(files["cdn/Android/catalog_3.hash"].size(), 32u);
  EXPECT_EQ(files["package/aa/catalog.hash"], Common::Utils::MD5::OfText(files["package/aa/catalog.json"]));
  // Unpacks beside out, not inside it, so the pack result stays as the packer left it.
  LZMASDK::DecompressFileLZMA((dir.path() / "out/cdn/Android/catalog_3.7z").string(), (dir.path() / "unpacked.json").string());
  EXPECT_EQ(ReadFile(dir.path() / "unpacked.json"), remote);

  json settings = json::parse(files["package/aa/settings.json"]);
  // The braces stay in the file unexpanded. The name inside them is a runtime property, which the
  // engine test below sets to a folder before it loads from the CDN tree.
  EXPECT_EQ(settings["catalogLocations"][0]["id"], "{Game.GameDefine.ASSETS_CDN_URL}/catalog_3.hash");

  json cat = json::parse(remote);
  // The manifest calls this bundle "ui" and the other "room.bundle"; both end up with exactly one
  // .bundle suffix.
  json ui = BundleRecord(cat, "ui.bundle");
  ASSERT_FALSE(ui.is_null());
  const std::string uiBytes = files["cdn/Android/ui.bundle"];
  // Hash, crc and size must all describe the finished file, container included, as the expected
  // values come from the bytes on disk.
  EXPECT_EQ(ui["data"]["hash"], Common::Utils::MD5::OfText(uiBytes));
  EXPECT_EQ(ui["data"]["crc"], engine::Crc32(uiBytes));
  EXPECT_EQ(ui["data"]["bundleSize"], uiBytes.size());
  // Only the primary key carries the hash, as ui_<hash>.bundle. The file and the id keep the plain
  // name ui.bundle, so a changed bundle shows in its key and not in its address.
  EXPECT_EQ(ui["primaryKey"], "ui_" + ui["data"]["hash"].get<std::string>() + ".bundle");
  EXPECT_EQ(ui["id"], "{Game.GameDefine.ASSETS_CDN_URL}/ui.bundle");
  EXPECT_EQ(files["package/aa/ui.bundle"], uiBytes);
  // The packaged catalog lists the packaged bundles only, under the runtime folder.
  json local = json::parse(files["package/aa/catalog.json"]);
  EXPECT_TRUE(BundleRecord(local, "room.bundle").is_null());
  EXPECT_EQ(BundleRecord(local, "ui.bundle")["id"], "{Engine.Catalog.RuntimePath}/ui.bundle");

  // The script bundle: the memory LZMA container (byte shift of the tree's settings) of key -> script.
  std::string error;
  auto bundle = engine::BundleFile::FromMemory(uiBytes, 0, error);
  ASSERT_TRUE(bundle) << error;
  // MakeTree writes no Lang.txt: the packer makes this asset from the manifest's scripts folder,
  // and the manifest only says which bundle takes it.
  const engine::BundleEntry* lang = bundle->Find("Assets/Res/Text/Default/Lang.txt");
  ASSERT_NE(lang, nullptr);
  // A script is not an entry of its own in the bundle; it is reached only through the container in
  // Lang.txt.
  EXPECT_EQ(bundle->Find("Assets/Scripts/Main.lua"), nullptr);
  std::string packed;
  ASSERT_TRUE(bundle->Read(*lang, packed, error));
  // Must run before the decompression below, which needs the lzmaOffset of 9 from the tree's
  // settings.json to undo the byte shift.
  ASSERT_TRUE(Game::BuildSettings::LoadFromPackage((dir.path() / "src").string(), error)) << error;
  auto plain = LZMASDK::DecompressMemoryZMA(std::span(reinterpret_cast<const uint8_t*>(packed.data()), packed.size()));
  json scripts = json::parse(std::string(plain.begin(), plain.end()));
  // Keys are paths from the tree's root with .lua turned into .txt, so
  // Assets/Scripts/Game/Pets.lua is found as Assets/Scripts/Game/Pets.txt. The text itself is
  // unchanged.
  EXPECT_EQ(scripts["Assets/Scripts/Main.txt"], "return 1\n");
  EXPECT_EQ(scripts["Assets/Scripts/Game/Pets.txt"], "return 'pets'\n");
  EXPECT_EQ(scripts.size(), 2u);
  // Build settings are shared by the whole process, so the defaults go back before another test
  // can see this tree's offset.
  Game::BuildSettings::Set(Game::BuildSettings{});

  // Same input, same bytes.
  ASSERT_EQ(Pack(dir.path() / "src", dir.path() / "again"), "");
  // Compares relative names and bytes. As the two packs go to different folders at different
  // times, an output path or a clock time written into some file would fail here.
  EXPECT_EQ(Tree(dir.path() / "again"), files);
}

// Loads in two stages: the package alone must give the ui bundle's icon, then the remote catalog
// must add the room prefab.
TEST(Pack, ThePackageLoadsInTheEngine) {
  TempDir dir;
  MakeTree(dir.path() / "src");
  ASSERT_EQ(Pack(dir.path() / "src", dir.path() / "out"), "");
  // Both folders are set before Initialize, which takes no path of its own.
  engine::Application::SetPackageFolder((dir.path() / "out/package").string());
  engine::Application::SetDataFolder((dir.path() / "data").string());
  engine::Engine e;
  engine::AsyncOp init = engine::Catalog::Initialize();
  // Waiting only tells that the operation ended; whether it worked is a separate question,
  // answered by the status here and by a non-null result for the assets below.
  ASSERT_TRUE(init.WaitForCompletion());
  ASSERT_EQ(init.Status(), engine::AsyncOpStatus::Succeeded) << init.Error();
  engine::AsyncOp icon = engine::Catalog::LoadAsset("Assets/Res/UI/Icons/cat.png");
  ASSERT_TRUE(icon.WaitForCompletion());
  ASSERT_NE(icon.ResultAs<engine::Texture>(), nullptr) << icon.Error();
  // The first byte is the red value 9 of the fixture's single pixel {9, 8, 7, 255}, so the image
  // survived encoding, packing and loading.
  EXPECT_EQ(icon.ResultAs<engine::Texture>()->pixels()[0], 9);
  // The remote catalog (as a file here) adds the bundle that is not packaged.
  engine::Catalog::SetRuntimeProperty("Game.GameDefine.ASSETS_CDN_URL", (dir.path() / "out/cdn/Android").string());
  engine::AsyncOp remote = engine::Catalog::LoadCatalog((dir.path() / "out/cdn/Android/catalog_3.json").string());
  ASSERT_TRUE(remote.WaitForCompletion());
  ASSERT_EQ(remote.Status(), engine::AsyncOpStatus::Succeeded) << remote.Error();
  // The packaged catalog has no room.bundle, so this can only succeed through the remote catalog
  // loaded just above.
  engine::AsyncOp room = engine::Catalog::Instantiate("Assets/Res/Room/Room.prefab");
  ASSERT_TRUE(room.WaitForCompletion());
  ASSERT_NE(room.ResultAs<engine::SceneObject>(), nullptr) << room.Error();
  EXPECT_EQ(room.ResultAs<engine::SceneObject>()->name(), "Room");
  // The handles are given back while the catalog is still up; Shutdown comes last.
  for (auto* op : {&init, &icon, &remote, &room}) op->Release();
  engine::Catalog::Shutdown();
}

// Packs version 3, changes one prefab, then packs version 4 against it. The ui sources are
// untouched, so its record must stay the same while the room's hash moves.
TEST(Pack, PreviousKeepsUnchangedBundlesAndRenewsChangedOnes) {
  TempDir dir;
  MakeTree(dir.path() / "src");
  ASSERT_EQ(Pack(dir.path() / "src", dir.path() / "v3"), "");
  json m = Manifest();
  m["version"] = 4;
  WriteFile(dir.path() / "src/content.json", m.dump());
  // Replaces the child Floor by Rug. Only the room bundle's pattern takes in this file, so only
  // that bundle may change.
  WriteFile(dir.path() / "src/Assets/Res/Room/Room.prefab", R"({"name":"Room","children":[{"name":"Rug"}]})");
  std::vector<std::string> lines;
  // The previous argument is the root of an earlier output, not its cdn/Android folder.
  ASSERT_EQ(Pack(dir.path() / "src", dir.path() / "v4", (dir.path() / "v3").string(), &lines), "");
  json old = json::parse(ReadFile(dir.path() / "v3/cdn/Android/catalog_3.json"));
  json now = json::parse(ReadFile(dir.path() / "v4/cdn/Android/catalog_4.json"));
  // Compares the whole record, so key, id, hash, crc and size all have to be carried over.
  EXPECT_EQ(BundleRecord(now, "ui.bundle"), BundleRecord(old, "ui.bundle"));
  EXPECT_NE(BundleRecord(now, "room.bundle")["data"]["hash"], BundleRecord(old, "room.bundle")["data"]["hash"]);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "pack: ui.bundle unchanged"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "pack: room.bundle changed"), lines.end());
  // A previous folder without a catalog is an error, not a pack from scratch.
  EXPECT_NE(Pack(dir.path() / "src", dir.path() / "v5", (dir.path() / "nowhere").string()).find("no catalog_N.json"),
            std::string::npos);
}

TEST(Pack, BadTreesFailWithAClearErrorAndLeaveOutAlone) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> damage;
    const char* says;
  } cases[] = {
      {"manifest not JSON", [](const fs::path& s) { WriteFile(s / "content.json", "{"); }, "not JSON"},
      {"no platform",
       [](const fs::path& s) { json m = Manifest(); m.erase("platform"); WriteFile(s / "content.json", m.dump()); },
       "\"platform\" is missing"},
      {"version not a number",
       [](const fs::path& s) { json m = Manifest(); m["version"] = "3"; WriteFile(s / "content.json", m.dump()); },
       "\"version\""},
      {"glob matches nothing",
       [](const fs::path& s) { json m = Manifest(); m["bundles"][1]["assets"].push_back("Assets/Nope/*"); WriteFile(s / "content.json", m.dump()); },
       "the pattern Assets/Nope/* matches nothing"},
      {"asset in two bundles",
       [](const fs::path& s) { json m = Manifest(); m["bundles"][1]["assets"].push_back("Assets/Res/UI/hello.txt"); WriteFile(s / "content.json", m.dump()); },
       "Assets/Res/UI/hello.txt is in two bundles"},
      {"unknown type", [](const fs::path& s) { WriteFile(s / "Assets/Res/UI/notes.xyz", "?"); }, "notes.xyz has an unknown type"},
      {"broken PNG", [](const fs::path& s) { WriteFile(s / "Assets/Res/UI/Icons/cat.png", "nope"); },
       "bundle ui.bundle: Assets/Res/UI/Icons/cat.png: not a PNG"},
      {"broken prefab in the other bundle", [](const fs::path& s) { WriteFile(s / "Assets/Res/Room/Room.prefab", "{"); },
       "bundle room.bundle: Assets/Res/Room/Room.prefab: "},
      {"script bundle in no bundle",
       [](const fs::path& s) { json m = Manifest(); m["bundles"][0]["assets"] = {"Assets/Res/UI/**"}; WriteFile(s / "content.json", m.dump()); },
       "script bundle"},
      {"scripts folder missing",
       [](const fs::path& s) { fs::remove_all(s / "Assets/Scripts"); }, "scripts folder"},
  };
  for (auto& c : cases) {
    // A new folder for each case, so that one case's damage cannot cause another's error.
    TempDir dir;
    MakeTree(dir.path() / "src");
    // The good pack comes first so that there is an earlier output to protect; the snapshot below
    // is what the failed pack must leave behind.
    ASSERT_EQ(Pack(dir.path() / "src", dir.path() / "out"), "");
    const auto earlier = Tree(dir.path() / "out");
    c.damage(dir.path() / "src");
    std::string error = Pack(dir.path() / "src", dir.path() / "out");
    // A pack that wrongly succeeds is caught here too: its error is empty, and no expected text is
    // found in it.
    EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
    // The message has to speak of the tree's mistake, so an error that talks about memory does not
    // count as clear.
    EXPECT_EQ(error.find("memory"), std::string::npos) << c.name << ": " << error;
    EXPECT_EQ(Tree(dir.path() / "out"), earlier) << c.name;
    // No half-written sibling folder may remain after the failure.
    EXPECT_FALSE(fs::exists(dir.path() / "out.part")) << c.name;
  }
}

TEST(Pack, GlobsStayInTheirFoldersUnlessDoubleStarred) {
  using hearth::pack::GlobMatch;
  struct Case {
    const char* pattern;
    const char* path;
    bool match;
  } cases[] = {
      {"Assets/*.png", "Assets/a.png", true},        {"Assets/*.png", "Assets/x/a.png", false},
      {"Assets/**", "Assets/x/y/a.png", true},       {"Assets/**/a.png", "Assets/a.png", true},
      {"Assets/**/a.png", "Assets/x/y/a.png", true}, {"Assets/??.txt", "Assets/en.txt", true},
      {"Assets/??.txt", "Assets/eng.txt", false},    {"Assets/?/a", "Assets//a", false},
      {"Assets/x*", "Assets/x/y", false},            {"Assets/a.png", "Assets/a.pngx", false},
      {"Assets/*", "Assets/", true},                 {"Assets/**", "Assets/", true},
      {"Assets/*", "Assets", false},                 {"", "", true},
      {"*", "", true},                               {"?", "", false},
      {"Assets/*/*.txt", "Assets/a/b.txt", true},    {"Assets/*/*.txt", "Assets/a/b/c.txt", false},
      {"Assets/**.txt", "Assets/a/b/c.txt", true},   {"Assets/**.txt", "Assets/a/b/c.png", false},
      {"Assets/**/b/*.txt", "Assets/a/b/c.txt", true}, {"Assets/**/b/*.txt", "Assets/ab/c.txt", false},
      {"Assets/a**/c", "Assets/ab/x/c", true},       {"Assets/x**/a.png", "Assets/xa.png", true},
      {"Assets/**/**/a", "Assets/a", true},          {"Assets/**/", "Assets/x/", true},
      {"Assets/**/", "Assets/x", false},             {"Assets/***", "Assets/x/y", true},
      {"Assets/*a*b", "Assets/xaxb", true},          {"Assets/*a*b", "Assets/xa/b", false},
      {"Assets/*.png", "Assets/.png", true},         {"Assets/a?c", "Assets/a/c", false},
  };
  for (auto& c : cases) EXPECT_EQ(GlobMatch(c.pattern, c.path), c.match) << c.pattern << " ~ " << c.path;
}

// What the patterns mean, written as plainly as possible (and exponential): the matcher must agree.
bool ReferenceMatch(std::string_view p, std::string_view s) {
  // An empty pattern matches only an empty path, so leftover path text is a miss: Assets/a.png
  // against Assets/a.pngx.
  if (p.empty()) return s.empty();
  if (p.starts_with("**/")) {
    for (size_t i = 0; i <= s.size(); ++i)
      if ((i == 0 || s[i - 1] == '/') && ReferenceMatch(p.substr(3), s.substr(i))) return true;
    return false;
  }
  if (p.starts_with("**")) {
    // Every split is allowed, slashes included, up to i = s.size(), where the stars take all that
    // is left.
    for (size_t i = 0; i <= s.size(); ++i)
      if (ReferenceMatch(p.substr(2), s.substr(i))) return true;
    return false;
  }
  if (p[0] == '*') {
    // The loop ends once the last character taken would be a slash. With "a/b" the star may take
    // nothing or "a", leaving "/b" for the rest of the pattern, but never "a/".
    for (size_t i = 0; i <= s.size() && (i == 0 || s[i - 1] != '/'); ++i)
      if (ReferenceMatch(p.substr(1), s.substr(i))) return true;
    return false;
  }
  // The empty test guards s[0]. "?" takes any one character but a slash; everything else must be
  // equal.
  if (s.empty() || (p[0] == '?' ? s[0] == '/' : p[0] != s[0])) return false;
  return ReferenceMatch(p.substr(1), s.substr(1));
}

TEST(Pack, GlobsAgreeWithThePlainDefinitionOnRandomInput) {
  // Small alphabets so that matches are common; a fixed seed so a failure repeats.
  std::mt19937 random(18);
  auto make = [&](const char* alphabet, size_t most) {
    std::string out;
    // Plain remainders are used because the numbers from mt19937 are fixed by the C++ standard
    // while its distributions are not, so seed 18 gives the same strings with every library. The
    // length runs from 0 to most, both included.
    const size_t n = random() % (most + 1), k = std::strlen(alphabet);
    for (size_t i = 0; i < n; ++i) out += alphabet[random() % k];
    return out;
  };
  int matches = 0;
  for (int round = 0; round < 20000; ++round) {
    // At most 8 characters each, which keeps the exponential reference quick. Paths can be empty,
    // start with a slash or hold "//", forms that the table above mostly leaves out.
    const std::string pattern = make("ab/*?", 8), path = make("ab/", 8);
    const bool expected = ReferenceMatch(pattern, path);
    matches += expected;
    ASSERT_EQ(hearth::pack::GlobMatch(pattern, path), expected) << "\"" << pattern << "\" ~ \"" << path << "\"";
  }
  EXPECT_GT(matches, 1000);  // the rounds did try matching cases, not only misses
}

TEST(Pack, PathologicalGlobsEndWithTheRightAnswer) {
  // Each of these backtracks exponentially in a matcher that tries every split of every star.
  const std::string as(60, 'a');
  // The path has no b, so every way to share out the letters must be ruled out before the answer
  // is false. The next line ends in a instead and must match.
  EXPECT_FALSE(hearth::pack::GlobMatch("Assets/*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b", "Assets/" + as));
  EXPECT_TRUE(hearth::pack::GlobMatch("Assets/*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a", "Assets/" + as));
  EXPECT_FALSE(hearth::pack::GlobMatch("Assets/**a**a**a**a**a**a**a**a**a**a**b", "Assets/" + as));
  EXPECT_FALSE(hearth::pack::GlobMatch("Assets/**/**/**/**/**/**/**/**/**/**/b", "Assets/" + std::string(30, 'a') + "/a/a/a/a/a/a/a/a"));
  EXPECT_TRUE(hearth::pack::GlobMatch("Assets/**/**/**/**/**/**/**/**/**/**/a", "Assets/a/a/a/a/a/a/a/a/a/a/a/a/a"));
}

}  // namespace
