// The remembered fontconfig answer: used while the font file and fontconfig's folders are unchanged, not
// once either changes or the memo is damaged, and the default font really comes from it.
#include "engine/ui/system_font_memo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/application.h"
#include "engine/ui/font_library.h"
#include "support/test_support.h"

namespace {

using engine::SystemFontChoice;
using engine::SystemFontMemo;
using hearth::test::ReadFile;
using hearth::test::TempDir;
using hearth::test::WriteFile;

TEST(SystemFontMemo, RecallsWhatWasRememberedUntilTheFontOrFontconfigChanges) {
  TempDir dir;
  const std::string font = (dir.path() / "face.ttc").string();
  WriteFile(font, "font bytes");
  const SystemFontMemo memo((dir.path() / "ui-font.txt").string());
  EXPECT_FALSE(memo.Recall()) << "nothing remembered yet";
  memo.Remember(SystemFontChoice{font, 2});
  auto recalled = memo.Recall();
  ASSERT_TRUE(recalled);
  EXPECT_EQ(recalled->path, font);
  EXPECT_EQ(recalled->index, 2);

  // Another configuration for fontconfig: its answer may differ now.
  ASSERT_EQ(setenv("FONTCONFIG_PATH", dir.str().c_str(), 1), 0);
  EXPECT_FALSE(memo.Recall());
  unsetenv("FONTCONFIG_PATH");
  EXPECT_TRUE(memo.Recall());

  // The font file replaced by one of another size, then removed.
  WriteFile(font, "other, longer font bytes");
  EXPECT_FALSE(memo.Recall());
  memo.Remember(SystemFontChoice{font, 0});
  EXPECT_TRUE(memo.Recall());
  std::filesystem::remove(font);
  EXPECT_FALSE(memo.Recall());
}

TEST(SystemFontMemo, ADamagedMemoIsIgnored) {
  TempDir dir;
  const std::string font = (dir.path() / "face.ttf").string();
  WriteFile(font, "font bytes");
  const std::string file = (dir.path() / "ui-font.txt").string();
  const SystemFontMemo memo(file);
  memo.Remember(SystemFontChoice{font, 1});
  const std::string good = ReadFile(file);
  ASSERT_TRUE(memo.Recall());
  const size_t secondLine = good.find('\n') + 1, thirdLine = good.find('\n', secondLine) + 1;
  const size_t fourthLine = good.find('\n', thirdLine) + 1;
  const std::string head = good.substr(0, thirdLine), tail = good.substr(fourthLine);
  for (const std::string& damaged : {std::string(), good.substr(0, good.size() / 2), "hearth-ui-font 2" + good.substr(16),
                                     head + "-1\n" + tail, head + "x\n" + tail, head + "\n" + tail,
                                     head + "70000\n" + tail}) {
    WriteFile(file, damaged);
    EXPECT_FALSE(memo.Recall()) << damaged;
  }
  std::filesystem::create_directory(dir.path() / "unwritable.txt");
  const SystemFontMemo blocked((dir.path() / "unwritable.txt").string());
  blocked.Remember(SystemFontChoice{font, 0});  // a folder in the way: nothing is written, nothing breaks
  EXPECT_FALSE(blocked.Recall());
}

// The default font comes from the memo without asking fontconfig: a memo naming another CJK font than
// fontconfig's own choice makes that font the default; an empty data folder gets fontconfig's answer
// remembered.
TEST(SystemFontMemo, TheDefaultFontIsTheRememberedOne) {
  const char* env = std::getenv("HEARTH_UI_FONT");
  const std::string savedEnv = env ? env : "";
  unsetenv("HEARTH_UI_FONT");
  const std::string savedData = engine::Application::DataFolder();
  TempDir data;
  engine::Application::SetDataFolder(data.str());
  auto& fonts = engine::FontLibrary::Instance();

  engine::FontLibrary::SetDefaultFontPath("");
  ASSERT_TRUE(fonts.Default());
  const std::string chosen = fonts.defaultSource();
  const SystemFontMemo memo((data.path() / "ui-font.txt").string());
  auto remembered = memo.Recall();
  ASSERT_TRUE(remembered) << "fontconfig's answer is remembered";
  EXPECT_EQ(remembered->path, chosen);

  // Both CJK packages are installed; the memo names the one fontconfig did not choose.
  const std::string noto = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
  const std::string wqy = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
  const std::string other = chosen == wqy ? noto : wqy;
  ASSERT_TRUE(std::filesystem::exists(other)) << "run scripts/setup.sh (fonts-noto-cjk, fonts-wqy-microhei)";
  memo.Remember(SystemFontChoice{other, other == noto ? 2 : 0});
  engine::FontLibrary::SetDefaultFontPath("");
  ASSERT_TRUE(fonts.Default());
  EXPECT_EQ(fonts.defaultSource(), other);
  EXPECT_TRUE(fonts.Default()->HasGlyph(0x4E2D));

  engine::FontLibrary::SetDefaultFontPath("");
  engine::Application::SetDataFolder(savedData);
  if (!savedEnv.empty()) setenv("HEARTH_UI_FONT", savedEnv.c_str(), 1);
}

}  // namespace
