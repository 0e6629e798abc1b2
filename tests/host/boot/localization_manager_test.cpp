// Localised texts from built-in language files: the language chosen, missing keys, bad files.
#include "host/boot/localization_manager.h"

#include <gtest/gtest.h>

#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/screen.h"
#include "engine/core/prefs.h"
#include "host/common/game_define.h"
#include "support/log_capture.h"
#include "support/test_support.h"

namespace {

using Game::LocalizationManager;

// Checks how the current language is chosen, how a language file becomes key and value pairs, and
// what bad files and font requests lead to. A typical test sets the static `curLanguage`, calls
// LoadLocalizedText and reads back through GetValue or TextHasExist. SetUp replaces the shared
// manager and writes one complete file, one with fewer values than keys and one that is not valid
// JSON. The chosen language and the preferences are kept outside the manager, so both SetUp and
// TearDown clear them.
class Localization : public ::testing::Test {
 protected:
  void SetUp() override {
    LocalizationManager::Release();  // a fresh, empty manager
    // Fetched after Release, so that `m` is the new manager and holds no texts from an earlier
    // test.
    m = LocalizationManager::Instance();
    engine::Application::SetPackageFolder(package.str());
    engine::Application::SetDataFolder(data.str());
    Game::GameDefine::Reset();
    engine::Prefs::DeleteAll();
    LocalizationManager::curLanguage.clear();
    LocalizationManager::applicationPlaying = false;
    hearth::test::WriteFile(package.path() / "Resources/Text/ChineseTraditional",
                            R"({"keys": ["TXT_A", "TXT_B"], "values": ["甲", "乙"]})");
    hearth::test::WriteFile(package.path() / "Resources/Text/ChineseSimplified",
                            R"({"keys": ["TXT_A", "TXT_B", "TXT_C"], "values": ["一", "二"]})");
    hearth::test::WriteFile(package.path() / "Resources/Text/Broken", "{ keys: ");
  }
  void TearDown() override {
    LocalizationManager::curLanguage.clear();
    LocalizationManager::applicationPlaying = true;
    engine::Prefs::DeleteAll();
    LocalizationManager::Release();
  }
  std::shared_ptr<LocalizationManager> m;
  hearth::test::TempDir package, data;
};

// The sources are added from weakest to strongest and the earlier ones stay set, so each check
// proves that the newer source wins: the device, then the preference, then `curLanguage`.
TEST_F(Localization, TheLanguageComesFromTheRunThenThePreferenceThenTheDevice) {
  EXPECT_EQ(LocalizationManager::GetCurLanguage(), Game::GameDefine::FullLanguage());
  engine::Prefs::SetString("CUR_LANG", "ChineseSimplified");
  EXPECT_EQ(LocalizationManager::GetCurLanguage(), "ChineseSimplified");
  LocalizationManager::curLanguage = "Broken";
  EXPECT_EQ(LocalizationManager::GetCurLanguage(), "Broken");
  m->SaveCurLanguage("ignored");
  EXPECT_EQ(engine::Prefs::GetString("CUR_LANG"), "Broken") << "the run's language is what is stored";
  LocalizationManager::curLanguage.clear();
  // With `curLanguage` empty the argument is not stored either; the saved entry is removed.
  m->SaveCurLanguage("ChineseSimplified");
  EXPECT_FALSE(engine::Prefs::HasKey("CUR_LANG")) << "no choice in this run: the preference goes";
}

TEST_F(Localization, KeysMissingOrAbsentAndTheNotification) {
  int refreshed = 0;
  const int token = LocalizationManager::Subscribe([&] { ++refreshed; });
  LocalizationManager::curLanguage = "ChineseTraditional";
  m->LoadLocalizedText();
  // The callback writes to a local variable, so the subscription must end before the test does.
  LocalizationManager::Unsubscribe(token);
  EXPECT_EQ(refreshed, 1);
  EXPECT_EQ(m->GetValue(std::string("TXT_A")), "甲");
  // No key at all gives a fixed marker, unlike a key that is given but unknown, which gives an
  // empty text here.
  EXPECT_EQ(m->GetValue(std::nullopt), "[Text ID IS NULL]");
  EXPECT_EQ(m->GetValue(std::string("TXT_NONE")), "") << "release builds show nothing";
  hearth::test::WriteFile(package.path() / "aa/version.txt", "v = { lynx = 'qix', }");
  // GameDefine must be reset to take in the version file just written; the same lookup then
  // returns the key.
  Game::GameDefine::Reset();
  EXPECT_EQ(m->GetValue(std::string("TXT_NONE")), "TXT_NONE") << "debug builds show the key";
  EXPECT_TRUE(m->TextHasExist(std::string("TXT_B")));
  EXPECT_FALSE(m->TextHasExist(std::nullopt));
  int called = 0;
  m->SwitchLanguage("ChineseTraditional", [&] { ++called; });
  EXPECT_EQ(called, 1) << "the loaded language: just the callback";
  EXPECT_EQ(m->GetValue(std::string("TXT_A")), "甲");
}

TEST_F(Localization, BadFilesAreReportedAndKeepTheTexts) {
  LocalizationManager::curLanguage = "ChineseTraditional";
  m->LoadLocalizedText();
  hearth::test::LogCapture log;
  LocalizationManager::curLanguage = "Broken";
  m->LoadLocalizedText();
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_NE(log.Errors()[0].find("language file of Broken cannot be read"), std::string::npos) << log.Errors()[0];
  EXPECT_EQ(m->GetValue(std::string("TXT_A")), "甲") << "a bad file leaves the texts as they were";
  LocalizationManager::curLanguage = "Missing";
  m->LoadLocalizedText();
  EXPECT_EQ(m->GetValue(std::string("TXT_A")), "甲");
  // Drops the errors of the two failed loads, so the search below sees only what the next load
  // logs.
  log.Clear();
  LocalizationManager::curLanguage = "ChineseSimplified";
  m->LoadLocalizedText();
  bool warned = false;
  // Searches lines of every type, since the mismatch need not be logged as an error.
  for (auto& [type, text] : log.lines()) warned |= text.find("3 keys but 2 values") != std::string::npos;
  EXPECT_TRUE(warned);
  // Keys and values are paired by position, so the second key gets the second value in spite of
  // the surplus third key.
  EXPECT_EQ(m->GetValue(std::string("TXT_B")), "二");
  EXPECT_FALSE(m->TextHasExist(std::string("TXT_C"))) << "the shorter array limits the pairs";
  // The new file gives TXT_A another text; finding the old one would mean that the files had been
  // merged.
  EXPECT_FALSE(m->TextHasExist(std::string("TXT_A")) && m->GetValue(std::string("TXT_A")) == "甲") << "replaced as a whole";
}

TEST_F(Localization, AnEnglishDeviceWithoutAChoiceGetsTraditionalChinese) {
  // SetUp left neither a chosen language nor a preference, so the device decides. English is
  // mapped to Traditional Chinese, while Simplified Chinese below is taken as it is.
  engine::Device::SetSystemLanguage("English");
  EXPECT_EQ(LocalizationManager::GetCurLanguage(), "ChineseTraditional");
  engine::Device::SetSystemLanguage("ChineseSimplified");
  EXPECT_EQ(LocalizationManager::GetCurLanguage(), "ChineseSimplified");
}

TEST_F(Localization, FontSetsArePreparedFirstOnACallWithoutALanguage) {
  engine::Engine engine{engine::EngineOptions{1.0 / 60.0, true}};
  // The prepared language is static, so it is cleared here and again at the end to keep the tests
  // independent.
  Game::LocalizedFontSet::ResetForTests();
  LocalizationManager::curLanguage = "ChineseSimplified";
  // Before the first preparation a call that names a language does nothing, even when it names the
  // current one.
  Game::LocalizedFontSet::InitLangFont(std::string("ChineseSimplified"));  // the splash's early call
  EXPECT_EQ(Game::LocalizedFontSet::preparedLanguage(), "") << "nothing before the catalog is ready";
  Game::LocalizedFontSet::InitLangFont(std::nullopt);  // the update flow's call
  EXPECT_EQ(Game::LocalizedFontSet::preparedLanguage(), "ChineseSimplified");
  LocalizationManager::curLanguage = "ChineseTraditional";
  // Once a set is prepared, a call without a language changes nothing, although the current
  // language is now a different one.
  Game::LocalizedFontSet::InitLangFont(std::nullopt);
  EXPECT_EQ(Game::LocalizedFontSet::preparedLanguage(), "ChineseSimplified") << "prepared already, no language asked";
  Game::LocalizedFontSet::InitLangFont(std::string("ChineseSimplified"));
  EXPECT_EQ(Game::LocalizedFontSet::preparedLanguage(), "ChineseSimplified") << "the remembered one";
  // A language other than the prepared one triggers a new preparation, and that reads
  // `curLanguage`: asking for English yields Traditional Chinese.
  Game::LocalizedFontSet::InitLangFont(std::string("English"));
  EXPECT_EQ(Game::LocalizedFontSet::preparedLanguage(), "ChineseTraditional") << "the current language, not the one given";
  Game::LocalizedFontSet::ResetForTests();
}

}  // namespace
