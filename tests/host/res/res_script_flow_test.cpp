// The resource manager end to end: `hearth pack` builds a package and a content-server tree, nginx
// serves the tree on loopback, and a script run with `hearth exec` loads through ResManager from the
// packaged bundle and from the server bundle.
#include <gtest/gtest.h>

#include "engine/assets/texture.h"
#include "support/nginx_server.h"
#include "support/test_support.h"

namespace {

using hearth::test::TempDir;
using hearth::test::WriteFile;

std::string Png(int w, int h) {
  engine::Texture t(w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4, 90));
  return t.EncodePng();
}

void MakeSourceTree(const std::filesystem::path& src) {
  WriteFile(src / "content.json", R"({"platform": "Android", "version": 2, "versionFile": "version.txt",
    "scripts": "Assets/Scripts", "bundles": [
      {"name": "ui", "packaged": true, "assets": ["Assets/Res/UI/**", "Assets/Res/Text/Default/Lang.txt"]},
      {"name": "room", "packaged": false, "assets": ["Assets/Res/Room/**"]}]})");
  WriteFile(src / "version.txt", "version = { app_ver = \"1.0.0\", res_ver = 2, }\n");
  WriteFile(src / "settings.json", "{}");
  WriteFile(src / "Resources/Prefabs/UICanvas.json", R"({"name":"UICanvas"})");
  WriteFile(src / "Assets/Scripts/Main.lua", "return 1\n");
  WriteFile(src / "Assets/Res/UI/icon.png", Png(4, 4));
  WriteFile(src / "Assets/Res/UI/hello.txt", "hello");
  WriteFile(src / "Assets/Res/UI/Card.prefab", R"({"name":"Card"})");
  WriteFile(src / "Assets/Res/Room/floor.png", Png(3, 2));
  WriteFile(src / "Assets/Res/Room/note.txt", "room note");
  WriteFile(src / "Assets/Res/Room/Room.prefab", R"({"name":"Room","children":[{"name":"Floor"}]})");
}

TEST(ResScriptFlow, PackagedAndServerContentThroughTheResourceManager) {
  TempDir dir;
  MakeSourceTree(dir.path() / "src");
  auto packed = hearth::test::RunCommand(std::string(HEARTH_BINARY) + " pack " + (dir.path() / "src").string() + " " +
                                         (dir.path() / "out").string());
  ASSERT_EQ(packed.exitCode, 0) << packed.output;
  hearth::test::NginxServer nginx({(dir.path() / "out/cdn").string(), "127.0.0.81", ""});
  ASSERT_TRUE(nginx.ok()) << nginx.error();
  auto r = hearth::test::RunCommand(std::string(HEARTH_BINARY) + " exec --fast --max-frames 100000000 --data " +
                                    (dir.path() / "data").string() + " --package " + (dir.path() / "out/package").string() +
                                    " " HEARTH_SOURCE_DIR "/tests/host/res/res_flow.lua " + nginx.baseUrl() + "/Android");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("RES FLOW OK"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("FAILED"), std::string::npos) << r.output;
  // The key redirection sent the server bundle to the download queue's copy, the packaged one to the app.
  EXPECT_NE(r.output.find("Redirect Path->" + (dir.path() / "out/package/aa/ui.bundle").string()), std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("/CatalogCache/room/"), std::string::npos) << r.output;
}

}  // namespace
