#pragma once
// Lays out text in a rectangle: rich-text runs, shaping, line breaking (at spaces, and between CJK
// characters except before closing or after opening punctuation), alignment, line spacing, wrapping and
// overflow, best fit; and reports lines, characters and glyph cells. Character indices count the
// code points of the text shown (markup removed).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math/color.h"
#include "engine/core/math/rect.h"
#include "engine/core/math/vector2.h"
#include "engine/ui/font_face.h"

namespace engine {

enum class TextAnchor {
  UpperLeft = 0, UpperCenter = 1, UpperRight = 2,
  MiddleLeft = 3, MiddleCenter = 4, MiddleRight = 5,
  LowerLeft = 6, LowerCenter = 7, LowerRight = 8,
};
enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };
enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };
enum class VerticalWrapMode { Truncate = 0, Overflow = 1 };

struct TextSettings {
  const FontFace* face = nullptr;
  float fontSize = 14;
  FontStyle fontStyle = FontStyle::Normal;
  float lineSpacing = 1;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool richText = true;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
  // The rectangle the text fills, in local space.
  Rect rect{0, 0, 100, 30};
  Color color{0, 0, 0, 1};
  bool resizeTextForBestFit = false;
  int resizeTextMinSize = 10;
  int resizeTextMaxSize = 40;
};

struct TextLineInfo {
  int startCharIdx = 0;
  float height = 0;
  float topY = 0;  // local y of the line's top edge
  float width = 0;
};

struct TextCharInfo {
  Vector2 cursorPos{0, 0};  // left edge of the character, at its line's baseline
  float charWidth = 0;
};

// One drawn glyph: its cell (pen position to the next, line ascent to descent) and what draws it.
struct TextGlyph {
  uint32_t glyph = 0;
  int charIndex = 0;
  Rect cell;
  Vector2 baseline{0, 0};  // pen position on the baseline
  float fontSize = 0;
  FontStyle style = FontStyle::Normal;
  Color color{0, 0, 0, 1};
};

struct TextLink {
  std::string id;
  int firstCharIdx = 0;
  int length = 0;
};

class TextGenerator {
 public:
  // Lays out; false (with nothing laid out) without a font face.
  bool Populate(const std::string& text, const TextSettings& settings);

  const std::vector<TextLineInfo>& lines() const { return lines_; }
  const std::vector<TextCharInfo>& characters() const { return chars_; }
  const std::vector<TextGlyph>& glyphs() const { return glyphs_; }
  const std::vector<TextLink>& links() const { return links_; }
  // The text shown, markup removed, as code points.
  const std::vector<uint32_t>& codepoints() const { return cps_; }
  int characterCount() const { return static_cast<int>(cps_.size()); }
  // Characters on the lines that fit (all of them unless truncated).
  int characterCountVisible() const { return visibleChars_; }
  int lineCount() const { return static_cast<int>(lines_.size()); }
  // Size of the laid-out block (widest line, sum of line heights, visible lines only).
  Vector2 extents() const { return extents_; }
  // The font size used (best fit may pick a smaller one).
  float fontSizeUsed() const { return sizeUsed_; }

  // Width without wrapping, and height when wrapped at the settings' width, neither truncated.
  float GetPreferredWidth(const std::string& text, const TextSettings& settings);
  float GetPreferredHeight(const std::string& text, const TextSettings& settings);

 private:
  struct Run {
    int first = 0, count = 0;  // code point range
    float size = 14;
    FontStyle style = FontStyle::Normal;
    Color color;
    int byteEnd = 0;  // end of its last character in the text
  };
  void Parse(const std::string& text, const TextSettings& s);
  void Shape(const std::string& text);
  void Layout(const TextSettings& s, float size, bool wrap, bool truncate);
  bool Fits(const TextSettings& s, float size);

  std::vector<uint32_t> cps_;
  std::vector<Run> runs_;
  std::vector<int> runOf_;           // code point -> run
  std::vector<float> advanceUnits_;  // design units per code point (its cluster's first code point)
  std::vector<uint32_t> glyphOf_;    // glyph id per code point (0: none drawn, part of a cluster)
  std::vector<ShapedGlyph> shaped_;
  std::vector<int> byteOf_;  // code point -> its byte offset in the text (one more at the end)
  std::vector<float> adv_;
  struct Span {
    size_t start, end;
  };
  std::vector<Span> spans_;
  std::vector<TextLineInfo> lines_;
  std::vector<TextCharInfo> chars_;
  std::vector<TextGlyph> glyphs_;
  std::vector<TextLink> links_;
  std::vector<float> lineAscent_;
  int visibleChars_ = 0;
  Vector2 extents_{0, 0};
  float sizeUsed_ = 0;
  const FontFace* face_ = nullptr;
};

}  // namespace engine
