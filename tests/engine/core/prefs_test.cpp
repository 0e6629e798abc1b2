// Stored preferences: kinds, persistence across a reload, and a damaged file.
#include <gtest/gtest.h>

#include "support/log_capture.h"

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "support/test_support.h"

namespace {

using namespace engine;

// Writes preferences into a temporary data folder, has Prefs read them back, and checks what
// survives. Prefs is static, so each test points it at a fresh folder and calls Reload before its
// first write. The setters must save on their own: no save call stands between them and the next
// Reload. Input that cannot be read or stored is logged as an error, and later writes still have
// to reach the file.
TEST(Prefs, KeepsEntriesAcrossReloadsAndRecoversFromADamagedFile) {
  hearth::test::TempDir data;
  Application::SetDataFolder(data.str());
  Prefs::Reload();
  Prefs::SetString("CUR_LANG", "cn");
  // Too large for 32 bits, so a narrowed value would not compare equal.
  Prefs::SetInt("GAME_AUTH_ID", 1234567890123LL);
  Prefs::SetFloat("SoundVolume", 0.5f);
  Prefs::Reload();
  EXPECT_EQ(Prefs::GetString("CUR_LANG"), "cn");
  EXPECT_EQ(Prefs::GetInt("GAME_AUTH_ID"), 1234567890123LL);
  EXPECT_FLOAT_EQ(Prefs::GetFloat("SoundVolume"), 0.5f);
  EXPECT_EQ(Prefs::GetInt("CUR_LANG", 9), 9) << "an entry of another kind reads as the fallback";
  Prefs::DeleteKey("CUR_LANG");
  EXPECT_FALSE(Prefs::HasKey("CUR_LANG"));
  auto files = std::distance(std::filesystem::directory_iterator(data.path()), std::filesystem::directory_iterator());
  EXPECT_EQ(files, 1) << "no temporary files are left behind";

  // A damaged file, and one nested far deeper than entries ever are (saving it would recurse per level).
  const std::string deep = "{\"k\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
  for (const std::string& bad : {std::string("{broken"), deep}) {
    hearth::test::WriteFile(data.path() / "prefs.json", bad);
    Prefs::Reload();
    std::vector<std::string> errors;
    {
      // The capture starts after Reload and still sees the error, so the file is read on the first
      // access, not by Reload itself.
      hearth::test::LogCapture capture;
      EXPECT_FALSE(Prefs::HasKey("GAME_AUTH_ID"));
      errors = capture.Errors();
    }
    ASSERT_EQ(errors.size(), 1u) << bad.substr(0, 20);
    EXPECT_NE(errors[0].find("unreadable"), std::string::npos);
    Prefs::SetString("after", "ok");
    Prefs::Reload();
    EXPECT_EQ(Prefs::GetString("after"), "ok");
    EXPECT_FALSE(Prefs::HasKey("k"));
  }
}

TEST(Prefs, AValueThatIsNotUtf8IsRefusedAndLaterSavesGoOn) {
  hearth::test::TempDir data;
  Application::SetDataFolder(data.str());
  Prefs::Reload();
  hearth::test::LogCapture log;
  Prefs::SetString("before", "kept");
  EXPECT_NO_THROW(Prefs::SetString("bad", std::string("\xff\xfe cut \xe4\xb8", 8)));
  // Keys are checked like values: 0xc3 begins a two-byte sequence, and its second byte is missing.
  EXPECT_NO_THROW(Prefs::SetInt(std::string("\xc3", 1), 1));
  EXPECT_FALSE(Prefs::HasKey("bad"));
  ASSERT_EQ(log.Errors().size(), 2u);
  EXPECT_NE(log.Errors()[0].find("not valid UTF-8"), std::string::npos) << log.Errors()[0];
  Prefs::SetString("after", "saved too");
  Prefs::SetString("text", "中文 ok");
  Prefs::Reload();
  EXPECT_EQ(Prefs::GetString("before"), "kept");
  EXPECT_EQ(Prefs::GetString("after"), "saved too") << "one bad value does not stop later saves";
  EXPECT_EQ(Prefs::GetString("text"), "中文 ok");
}

}  // namespace
