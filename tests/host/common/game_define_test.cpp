// Version numbers, version-file keys and their defaults, languages, the fixed URLs and the records.
#include <gtest/gtest.h>

#include "engine/core/application.h"
#include "engine/core/screen.h"
#include "host/common/build_settings.h"
#include "host/common/game_define.h"
#include "host/boot/resource_records.h"
#include "support/log_capture.h"
#include "support/test_support.h"

namespace {

using Game::GameDefine;
using VI = Game::GameDefine::VersionInfo;

// The first three digit runs weigh 1000000, 10000 and 100, and each later run weighs 1. So
// "1.2.3.4.5" is 1000000 + 20000 + 300 + 4 + 5 = 1020309. A run may exceed its slot: "1.100.0"
// gives 1000000 + 100 * 10000 = 2000000, the same as "2.0.0". Letters are skipped, and a text
// without digits gives 0.
TEST(VersionInfo, VerIntWeighsDigitRuns) {
  struct Case {
    const char* ver;
    int want;
  };
  const Case cases[] = {{"1.2.3", 1020300}, {"2.10.0", 2100000}, {"1.0.0.5", 1000005}, {"", 0},     {"abc", 0},
                        {"1.0.0", 1000000}, {"0.9.12", 91200},   {"build7", 7000000}, {"1.100.0", 2000000},
                        {"2.0.0", 2000000}, {"1.2.3.4.5", 1020309}};
  for (const auto& c : cases) EXPECT_EQ(VI::VerInt(c.ver), c.want) << c.ver;
}

// Gives each test its own empty data and package folders and points the engine at them.
class VersionFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Application::SetDataFolder(data.str());
    engine::Application::SetPackageFolder(package.str());
    // Values read from version files are remembered between calls, so they are dropped before and
    // after each test. Otherwise one test would see the version of another.
    GameDefine::Reset();
  }
  void TearDown() override { GameDefine::Reset(); }
  hearth::test::TempDir data, package;
};

TEST_F(VersionFiles, NoVersionFileGivesTheDefaults) {
  EXPECT_FALSE(VI::IsCheat());
  EXPECT_FALSE(VI::EnableUpdate());
  EXPECT_EQ(VI::ForceUpdate(), 0);
  EXPECT_FALSE(VI::Platform().has_value());
  EXPECT_EQ(VI::ResVer(), "null");
  EXPECT_EQ(VI::LocalAppVer(), "1.0.0");
  EXPECT_EQ(VI::LocalAppSubVer(), "0");
  EXPECT_EQ(VI::FrameRate(), "60");
  EXPECT_EQ(VI::ServerAppVer(), "1.0.0");
  // Without a version file the cheat switch is off, and the CDN list is the public one.
  EXPECT_EQ(GameDefine::CDN(), GameDefine::arrPubCDN());
  // Nothing was read, so the next call tries again and sees a file written since.
  hearth::test::WriteFile(package.path() / "aa/version.txt", "v = { app_ver = '3.1.0', lynx = 'qix', }");
  EXPECT_EQ(VI::LocalAppVer(), "3.1.0");
  // The new file sets lynx to qix, which turns the switch on and moves CDN() to the development
  // list below.
  EXPECT_TRUE(VI::IsCheat());
  EXPECT_EQ(GameDefine::CDN(), GameDefine::arrDevCDN());
}

TEST_F(VersionFiles, AnUnreadableVersionFileIsReadAndLoggedOnce) {
  hearth::test::WriteFile(package.path() / "aa/version.txt", "v = { app_ver = '3.1.0', ");  // no "}"
  // The server's copy lacks its closing brace too, so both sources fail to parse.
  hearth::test::WriteFile(data.path() / GameDefine::CATALOG_CACHE_FOLDER / "version.txt", "{ app_ver = '2.0.0', ");
  hearth::test::LogCapture log;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(VI::LocalAppVer(), "1.0.0");
    EXPECT_FALSE(VI::IsCheat());
    EXPECT_EQ(VI::ServerAppVer(), "1.0.0");
    EXPECT_EQ(VI::ResVer(), "null");
  }
  // A file that exists but cannot be parsed is remembered as failed, unlike a missing one, which
  // is tried again. Three rounds over two files therefore log two errors and not one for each
  // getter call.
  EXPECT_EQ(log.Errors().size(), 2u) << "one line per file, not one per call";
}

TEST_F(VersionFiles, PackagedAndServerKeys) {
  // Values may be quoted or bare: res_ver = 10 comes back as the text "10", and hotupdate_type = 2
  // as a number.
  hearth::test::WriteFile(package.path() / "aa/version.txt",
                          "return {\n app_ver = '1.2.3', asv = '7', res_ver = 10, date = '20240101',\n"
                          " platform = 'Android', hotupdate_type = 2, enable_hotupdate = 'true', frame_rate = 30,\n"
                          " debug = '10.0.0.2', lynx = 'Qix', }");
  EXPECT_EQ(VI::LocalAppVer(), "1.2.3");
  EXPECT_EQ(VI::LocalAppVerInt(), 1020300);
  EXPECT_EQ(VI::LocalAppSubVer(), "7");
  EXPECT_EQ(VI::Platform(), "Android");
  EXPECT_EQ(VI::ForceUpdate(), 2);
  EXPECT_TRUE(VI::EnableUpdate());
  EXPECT_EQ(VI::FrameRate(), "30");
  EXPECT_EQ(VI::DebugIP(), "10.0.0.2");
  EXPECT_FALSE(VI::IsCheat()) << "the switch is on only for exactly qix";
  // No server copy exists yet, so the packaged res_ver is the answer.
  EXPECT_EQ(VI::ResVer(), "10");
  EXPECT_EQ(VI::Date(), "20240101");
  // The cached server copy takes precedence for res_ver and date.
  hearth::test::WriteFile(GameDefine::ASSET_CACHED_PATH() + "/version.txt",
                          "return { app_ver = '1.3.0', res_ver = 11, }");
  EXPECT_EQ(VI::ServerAppVer(), "1.3.0");
  // 1 * 1000000 + 3 * 10000 + 0 * 100.
  EXPECT_EQ(VI::ServerAppVerInt(), 1030000);
  EXPECT_EQ(VI::ResVer(), "11");
  EXPECT_EQ(VI::Date(), "20240101") << "absent on the server, so the packaged date";
}

TEST_F(VersionFiles, AForceUpdateThatIsNotANumberIsZero) {
  hearth::test::WriteFile(package.path() / "aa/version.txt", "return { hotupdate_type = 'soon', }");
  EXPECT_EQ(VI::ForceUpdate(), 0);
}

// Plain "Chinese" counts as Simplified, while a language that is not Chinese, here English, falls
// to Traditional.
TEST(GameDefine, LanguagesAndFixedUrls) {
  struct Case {
    const char* system;
    const char* simple;
    const char* full;
  };
  const Case cases[] = {{"ChineseSimplified", "cn", "ChineseSimplified"},
                        {"ChineseTraditional", "tc", "ChineseTraditional"},
                        {"Chinese", "cn", "ChineseSimplified"},
                        {"English", "tc", "ChineseTraditional"}};
  for (const auto& c : cases) {
    engine::Device::SetSystemLanguage(c.system);
    EXPECT_EQ(GameDefine::SimpleLanguage(), c.simple) << c.system;
    EXPECT_EQ(GameDefine::FullLanguage(), c.full) << c.system;
  }
  engine::Device::SetSystemLanguage("ChineseSimplified");
  Game::BuildSettings s;
  s.devCheckHost = "dev.example";
  s.relGatewayHost = "cdn.example";
  Game::BuildSettings::Set(s);
  // The URLs are asked for again only after the new settings are in place and the remembered state
  // is dropped.
  GameDefine::Reset();
  EXPECT_EQ(GameDefine::arrDevCDN(), std::vector<std::string>{"http://dev.example:8090/check_update"});
  // The public list does not take up either of the two hosts set above.
  EXPECT_EQ(GameDefine::arrPubCDN(), std::vector<std::string>{"http://127.0.0.1:8080/releases"});
  EXPECT_EQ(GameDefine::GATEWAY_URL_DEV(), "http://127.0.0.1:8000/LanternHillStudio/");
  EXPECT_EQ(GameDefine::GATEWAY_URL_REL(), "https://cdn.example/KPW/");
  EXPECT_EQ(GameDefine::ASSETS_CDN_URL(), "");
  // Settings and language are process-wide, so the defaults return for the tests that follow.
  Game::BuildSettings::Set(Game::BuildSettings());
  GameDefine::Reset();
}

TEST(ResourceRecords, Urls) {
  Game::ResourceServer s{"1", "http://a", "", "res"};
  // With an empty port the colon is left out as well.
  EXPECT_EQ(s.GetUrl(), "http://a/res");
  s.port = "81";
  EXPECT_EQ(s.GetUrl(), "http://a:81/res");
  // The record is built after the port was set, so its URL carries ":81" and then adds its own
  // "42" as the last path part.
  Game::DeviceResource d{"d", "Android", "1.0", "42", s};
  EXPECT_EQ(d.GetUrl(), "http://a:81/res/42");
}

}  // namespace
