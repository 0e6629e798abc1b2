#pragma once
// A text graphic: font (by name, default: the CJK-capable system font), size, style, colour, alignment,
// line spacing, wrapping and overflow, rich-text tags (<b> <i> <color=#rrggbb[aa]|name> <size=n>
// <link=id>), preferred size for layout, and line and character information for the last layout.
#include <string>

#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "engine/ui/text_generator.h"

namespace engine {

class Text : public Graphic, public ILayoutElement {
 public:
  Text();

  const std::string& text() const { return text_; }
  void SetText(const std::string& t);
  // "" is the default font; otherwise a name registered with FontLibrary, or a font file path.
  const std::string& font() const { return font_; }
  void SetFont(const std::string& name);
  int fontSize() const { return fontSize_; }
  void SetFontSize(int size);
  FontStyle fontStyle() const { return fontStyle_; }
  void SetFontStyle(FontStyle s);
  float lineSpacing() const { return lineSpacing_; }
  void SetLineSpacing(float s);
  TextAnchor alignment() const { return alignment_; }
  void SetAlignment(TextAnchor a);
  bool supportRichText() const { return richText_; }
  void SetSupportRichText(bool on);
  HorizontalWrapMode horizontalOverflow() const { return horizontal_; }
  void SetHorizontalOverflow(HorizontalWrapMode m);
  VerticalWrapMode verticalOverflow() const { return vertical_; }
  void SetVerticalOverflow(VerticalWrapMode m);
  bool resizeTextForBestFit() const { return bestFit_; }
  void SetResizeTextForBestFit(bool on);
  int resizeTextMinSize() const { return minSize_; }
  void SetResizeTextMinSize(int s);
  int resizeTextMaxSize() const { return maxSize_; }
  void SetResizeTextMaxSize(int s);

  // The face used: the named one, the default when the name cannot be read, null without any font.
  const FontFace* face() const;
  // The layout in the current rectangle, redone only when text, settings or rectangle changed.
  const TextGenerator& generator() const;
  float preferredWidth() const override;
  float preferredHeight() const override;
  float flexibleWidth() const override { return -1; }
  float flexibleHeight() const override { return -1; }
  int lineCount() const { return generator().lineCount(); }
  int characterCountVisible() const { return generator().characterCountVisible(); }

  void OnRectChanged() override;

 protected:
  void OnPopulateMesh(UiMesh& mesh) override;

 private:
  TextSettings Settings() const;
  void Changed();

  std::string text_;
  std::string font_;
  int fontSize_ = 14;
  FontStyle fontStyle_ = FontStyle::Normal;
  float lineSpacing_ = 1;
  TextAnchor alignment_ = TextAnchor::UpperLeft;
  bool richText_ = true;
  HorizontalWrapMode horizontal_ = HorizontalWrapMode::Wrap;
  VerticalWrapMode vertical_ = VerticalWrapMode::Truncate;
  bool bestFit_ = false;
  int minSize_ = 10, maxSize_ = 40;
  mutable TextGenerator layout_;
  mutable bool layoutValid_ = false;
  mutable TextGenerator measure_;
  mutable float preferredWidth_ = -1, preferredHeight_ = -1, preferredHeightAt_ = -1;
};

}  // namespace engine
