// Text layout on the packaged CJK font: line breaking (CJK, words, punctuation rules), alignment, spacing,
// truncation, rich text, preferred sizes, best fit, links; fonts that cannot be found or read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/font_library.h"
#include "engine/ui/text.h"
#include "engine/ui/text_generator.h"
#include "engine/ui/ui_rect.h"
#include "support/log_capture.h"

namespace {

using namespace engine;

// Throws instead of asserting because gtest's ASSERT macros only work in functions returning void.
// gtest reports the exception as a failure of the running test, so a missing font never becomes a
// null dereference.
const FontFace& Face() {
  const FontFace* f = FontLibrary::Instance().Default();
  if (!f) throw std::runtime_error("no CJK font: run scripts/setup.sh");
  return *f;
}

// Line height and ascent of the face at a size, from the font's own metrics.
float LineHeight(float size) { return size * Face().lineHeight() / Face().unitsPerEm(); }

// Sets just the face, size and rectangle; other settings keep the defaults of TextSettings. The
// rectangle's y is its bottom edge, so its top is at 0 and line tops further down are negative.
TextSettings Settings(float width, float height, float size = 20) {
  TextSettings s;
  s.face = &Face();
  s.fontSize = size;
  s.rect = Rect{0, -height, width, height};  // pivot top-left: y runs down from 0
  return s;
}

TEST(TextFont, TheDefaultFontIsACjkFontFromTheSystem) {
  const FontFace& f = Face();
  EXPECT_TRUE(f.HasGlyph(0x4E2D)) << "中";
  EXPECT_TRUE(f.HasGlyph(0x7E41)) << "繁";
  EXPECT_TRUE(f.HasGlyph('A'));
  EXPECT_FALSE(FontLibrary::Instance().defaultSource().empty());
  // An ideograph is one em wide: 20 units at size 20.
  TextGenerator g;
  ASSERT_TRUE(g.Populate("中", Settings(100, 100)));
  EXPECT_FLOAT_EQ(g.characters()[0].charWidth, 20);
}

TEST(TextLayout, CjkBreaksBetweenCharactersButNotBeforeClosingPunctuation) {
  TextGenerator g;
  // Ten ideographs, 20 each, in 90: four per line.
  ASSERT_TRUE(g.Populate("一二三四五六七八九十", Settings(90, 500)));
  ASSERT_EQ(g.lineCount(), 3);
  EXPECT_EQ(g.lines()[1].startCharIdx, 4);
  EXPECT_EQ(g.lines()[2].startCharIdx, 8);
  EXPECT_FLOAT_EQ(g.lines()[0].width, 80);
  EXPECT_FLOAT_EQ(g.characters()[5].cursorPos.x, 20);
  EXPECT_FLOAT_EQ(g.lines()[1].topY, -LineHeight(20));
  // "。" may not start a line: the break moves back one character.
  ASSERT_TRUE(g.Populate("一二三四。五", Settings(80, 500)));
  ASSERT_EQ(g.lineCount(), 2);
  EXPECT_EQ(g.lines()[1].startCharIdx, 3);
  // A hard break always breaks, and an empty last line counts.
  ASSERT_TRUE(g.Populate("一\n二\n", Settings(500, 500)));
  EXPECT_EQ(g.lineCount(), 3);
  // The newline takes a character index of its own: "一" is 0, the break 1, "二" 2.
  EXPECT_EQ(g.lines()[1].startCharIdx, 2);
}

TEST(TextLayout, WordsWrapAtSpacesAndLongWordsBreakAnywhere) {
  TextGenerator g;
  // Latin advances depend on the font, so the wrap widths below derive from a measured width
  // rather than fixed numbers.
  const float helloWorld = g.GetPreferredWidth("hello world", Settings(1000, 100));
  ASSERT_GT(helloWorld, 0);
  ASSERT_TRUE(g.Populate("hello world foo", Settings(helloWorld + 1, 500)));
  ASSERT_EQ(g.lineCount(), 2);
  // "hello world " with its space is 12 characters, so "foo" starts at index 12.
  EXPECT_EQ(g.lines()[1].startCharIdx, 12);
  EXPECT_NEAR(g.lines()[0].width, helloWorld, 1e-3) << "the trailing space does not count";
  // No break opportunity at all: the word is cut where it no longer fits.
  ASSERT_TRUE(g.Populate("abcdefghijklmnop", Settings(helloWorld / 2, 500)));
  EXPECT_GE(g.lineCount(), 2);
  EXPECT_LE(g.lines()[0].width, helloWorld / 2 + 1e-3);
}

TEST(TextLayout, AlignmentSpacingAndOverflow) {
  TextGenerator g;
  TextSettings s = Settings(200, 100);
  s.alignment = TextAnchor::MiddleCenter;
  ASSERT_TRUE(g.Populate("一二", s));
  // 40 wide, centred in 0..200; one line centred in -100..0.
  EXPECT_FLOAT_EQ(g.characters()[0].cursorPos.x, 80);
  // The middle of the rectangle is at -50, and the line's top lies half a line height above it.
  EXPECT_NEAR(g.lines()[0].topY, -50 + LineHeight(20) / 2, 1e-4);
  s.alignment = TextAnchor::LowerRight;
  ASSERT_TRUE(g.Populate("一二", s));
  EXPECT_FLOAT_EQ(g.characters()[0].cursorPos.x, 160);
  EXPECT_NEAR(g.lines()[0].topY, -100 + LineHeight(20), 1e-4);

  // Starting from fresh settings drops the LowerRight alignment. The width holds two ideographs a
  // line, and the height two lines plus one unit of slack, so six characters need one line too
  // many.
  s = Settings(40, LineHeight(20) * 2 + 1);
  s.lineSpacing = 1;
  ASSERT_TRUE(g.Populate("一二三四五六", s));
  EXPECT_EQ(g.lineCount(), 2) << "the third line does not fit and is cut";
  EXPECT_EQ(g.characterCountVisible(), 4);
  s.verticalOverflow = VerticalWrapMode::Overflow;
  ASSERT_TRUE(g.Populate("一二三四五六", s));
  EXPECT_EQ(g.lineCount(), 3);
  EXPECT_EQ(g.characterCountVisible(), 6);
  s.lineSpacing = 1.5f;
  ASSERT_TRUE(g.Populate("一二三四五六", s));
  EXPECT_NEAR(g.lines()[0].height, LineHeight(20) * 1.5f, 1e-4);
  // Three lines at 1.5 line heights make 4.5. Vertical overflow is still on, so the third line
  // counts.
  EXPECT_NEAR(g.extents().y, LineHeight(20) * 4.5f, 1e-3);
  s.horizontalOverflow = HorizontalWrapMode::Overflow;
  ASSERT_TRUE(g.Populate("一二三四五六", s));
  // Horizontal overflow turns wrapping off: six ideographs of 20 stay on one line, 120 wide,
  // although the rectangle is 40.
  EXPECT_EQ(g.lineCount(), 1);
  EXPECT_FLOAT_EQ(g.extents().x, 120);
}

TEST(TextLayout, RichTextTagsStyleRunsAndUnknownOnesStayAsText) {
  TextGenerator g;
  TextSettings s = Settings(1000, 500);
  // The base colour is black, so a red channel of 1 can only have come from the color tag.
  s.color = Color{0, 0, 0, 1};
  ASSERT_TRUE(g.Populate("<b>粗</b><color=#ff000080>红</color><size=40>大</size><link=shop>店</link>", s));
  // Tags take no character indices. Only the four ideographs count, which is why the link below
  // starts at 3.
  ASSERT_EQ(g.characterCount(), 4);
  ASSERT_EQ(g.glyphs().size(), 4u);
  EXPECT_EQ(g.glyphs()[0].style, FontStyle::Bold);
  EXPECT_GT(g.characters()[0].charWidth, 20) << "synthetic bold is a little wider";
  EXPECT_NEAR(g.glyphs()[1].color.r, 1, 1e-6);
  // The last two hex digits of the tag are alpha: 80 is 128 of 255.
  EXPECT_NEAR(g.glyphs()[1].color.a, 128 / 255.f, 1e-6);
  EXPECT_FLOAT_EQ(g.characters()[2].charWidth, 40);
  EXPECT_NEAR(g.lines()[0].height, LineHeight(40), 1e-4) << "the line is as tall as its largest run";
  ASSERT_EQ(g.links().size(), 1u);
  EXPECT_EQ(g.links()[0].id, "shop");
  EXPECT_EQ(g.links()[0].firstCharIdx, 3);
  EXPECT_EQ(g.links()[0].length, 1);

  // Unknown tags, a closing tag with nothing open, bad values and a lone "<" are shown as typed,
  // so the expected count is the length of the whole string, markup included.
  const struct {
    const char* text;
    int shown;
  } literal[] = {{"<foo>x", 6}, {"a</i>b", 6}, {"<color=nope>x", 13}, {"<size=-3>x", 10}, {"x<", 2}};
  for (auto& c : literal) {
    ASSERT_TRUE(g.Populate(c.text, s));
    EXPECT_EQ(g.characterCount(), c.shown) << c.text;
  }
  s.richText = false;
  ASSERT_TRUE(g.Populate("<b>x</b>", s));
  EXPECT_EQ(g.characterCount(), 8);
}

TEST(TextLayout, PreferredSizesAndBestFit) {
  TextGenerator g;
  // The preferred width ignores the 10-unit rectangle: 3 x 20 on a single line. The preferred
  // height does respect the width, so at 40 the third ideograph wraps.
  EXPECT_FLOAT_EQ(g.GetPreferredWidth("一二三", Settings(10, 10)), 60);
  EXPECT_NEAR(g.GetPreferredHeight("一二三", Settings(40, 10)), LineHeight(20) * 2, 1e-3);
  TextSettings s = Settings(100, 30);
  s.resizeTextForBestFit = true;
  s.resizeTextMinSize = 10;
  s.resizeTextMaxSize = 40;
  ASSERT_TRUE(g.Populate("一二三四五", s));
  // 5 x 20 = 100 fits on one line; 21 would wrap and need two.
  EXPECT_FLOAT_EQ(g.fontSizeUsed(), 20);
  EXPECT_EQ(g.lineCount(), 1);
}

TEST(TextComponent, LaysOutInItsRectangleAndReportsPreferredSize) {
  Engine e;
  SceneObject* c = SceneObject::Create("Canvas");
  c->AddComponent<UiRect>();
  c->AddComponent<Canvas>();
  SceneObject* o = SceneObject::Create("Label");
  auto* r = o->AddComponent<UiRect>();
  r->SetParent(c->transform(), false);
  r->SetSizeDelta(Vector2{90, 200});
  auto* t = o->AddComponent<Text>();
  t->SetFontSize(20);
  t->SetText("一二三四 五六");
  // No canvas pass runs in this test, so reading the line count has to bring the layout up to date
  // itself. The first four ideographs take 80 of 90, and "五六" wraps at the space.
  EXPECT_EQ(t->lineCount(), 2);
  EXPECT_EQ(t->mesh().quadCount(), 6) << "spaces draw nothing";
  // Measured unwrapped, the space (index 4) lies inside the line and counts: 6 x 20 plus its own
  // advance.
  EXPECT_FLOAT_EQ(t->preferredWidth(), 120 + t->generator().characters()[4].charWidth);
  r->SetSizeDelta(Vector2{200, 200});
  EXPECT_EQ(t->lineCount(), 1) << "a new rectangle lays out again";
}

TEST(TextComponent, UnknownOrUnreadableFontsLogOnceAndFallBack) {
  Engine e;
  hearth::test::LogCapture log;
  SceneObject* o = SceneObject::Create("Label");
  o->AddComponent<UiRect>()->SetSizeDelta(Vector2{200, 50});
  auto* t = o->AddComponent<Text>();
  t->SetText("字");
  t->SetFont("NoSuchFontAnywhere");
  EXPECT_EQ(t->face(), FontLibrary::Instance().Default());
  EXPECT_EQ(t->lineCount(), 1);
  // Asking again must not log again; the count below stays at one.
  t->face();
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_NE(log.Errors()[0].find("unknown font \"NoSuchFontAnywhere\""), std::string::npos);

  const auto path = std::filesystem::temp_directory_path() / "hearth_not_a_font.ttf";
  // The temporary stream closes at the end of this statement, so the contents are on disk before
  // the font is loaded.
  std::ofstream(path) << "this is not a font";
  // Forgets the unknown-font error, so the single error expected below belongs to the unreadable
  // file.
  log.Clear();
  t->SetFont(path.string());
  EXPECT_EQ(t->face(), FontLibrary::Instance().Default());
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_NE(log.Errors()[0].find("not a font"), std::string::npos);
  std::string error;
  // Registering bad bytes directly reports through the return value and the error string.
  EXPECT_FALSE(FontLibrary::Instance().Register("Broken", "\x01\x02", error));
  EXPECT_FALSE(error.empty());
  std::filesystem::remove(path);
}

}  // namespace
