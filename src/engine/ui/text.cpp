/*
 * A string and its typesetting settings become glyph quads by way of TextGenerator. Setters that
 * really change something call Changed, which drops the cached layout and preferred sizes and
 * marks the graphic dirty; the results are computed when next asked for. Drawing and measuring use
 * separate generators, so asking for a preferred size leaves the lines and glyphs of the current
 * layout alone.
 */
#include "engine/ui/text.h"

#include <cmath>

#include "engine/ui/font_library.h"
#include "engine/ui/ui_rect.h"

namespace engine {

Text::Text() { color_ = Color{0.196f, 0.196f, 0.196f, 1}; }

void Text::Changed() {
  layoutValid_ = false;
  // -1 marks a size as not measured yet.
  preferredWidth_ = preferredHeight_ = -1;
  SetVerticesDirty();
  SetLayoutDirty();
}

void Text::SetText(const std::string& t) {
  if (text_ == t) return;
  text_ = t;
  Changed();
}
void Text::SetFont(const std::string& name) {
  if (font_ == name) return;
  font_ = name;
  Changed();
}
void Text::SetFontSize(int size) {
  // A size of 0 is accepted here, and TextGenerator then lays out at 14.
  size = std::max(0, std::min(size, 1000));
  if (fontSize_ == size) return;
  fontSize_ = size;
  Changed();
}
void Text::SetFontStyle(FontStyle s) {
  if (fontStyle_ == s) return;
  fontStyle_ = s;
  Changed();
}
void Text::SetLineSpacing(float s) {
  // NaN never equals the stored value, so without this each call would force a new layout.
  if (!std::isfinite(s)) s = 1;
  if (lineSpacing_ == s) return;
  lineSpacing_ = s;
  Changed();
}
void Text::SetAlignment(TextAnchor a) {
  if (alignment_ == a) return;
  alignment_ = a;
  Changed();
}
void Text::SetSupportRichText(bool on) {
  if (richText_ == on) return;
  richText_ = on;
  Changed();
}
void Text::SetHorizontalOverflow(HorizontalWrapMode m) {
  if (horizontal_ == m) return;
  horizontal_ = m;
  Changed();
}
void Text::SetVerticalOverflow(VerticalWrapMode m) {
  if (vertical_ == m) return;
  vertical_ = m;
  Changed();
}
void Text::SetResizeTextForBestFit(bool on) {
  if (bestFit_ == on) return;
  bestFit_ = on;
  Changed();
}
void Text::SetResizeTextMinSize(int s) {
  if (minSize_ == s) return;
  minSize_ = s;
  Changed();
}
void Text::SetResizeTextMaxSize(int s) {
  if (maxSize_ == s) return;
  maxSize_ = s;
  Changed();
}

const FontFace* Text::face() const {
  FontLibrary& lib = FontLibrary::Instance();
  // A name that cannot be found falls through to the default face, so a bad name still shows text
  // where a default exists.
  if (!font_.empty())
    if (FontFace* f = lib.Find(font_)) return f;
  return lib.Default();
}

TextSettings Text::Settings() const {
  TextSettings s;
  s.face = face();
  s.fontSize = static_cast<float>(fontSize_);
  s.fontStyle = fontStyle_;
  s.lineSpacing = lineSpacing_;
  s.alignment = alignment_;
  s.richText = richText_;
  s.horizontalOverflow = horizontal_;
  s.verticalOverflow = vertical_;
  const UiRect* r = rectTransform();
  s.rect = r ? r->rect() : Rect{0, 0, 0, 0};
  s.color = drawnColor();
  s.resizeTextForBestFit = bestFit_;
  s.resizeTextMinSize = minSize_;
  s.resizeTextMaxSize = maxSize_;
  return s;
}

const TextGenerator& Text::generator() const {
  if (!layoutValid_) {
    layout_.Populate(text_, Settings());
    layoutValid_ = true;
  }
  return layout_;
}

float Text::preferredWidth() const {
  // The measurement does not wrap, so the rectangle's width plays no part and the result stays
  // valid when it changes.
  if (preferredWidth_ < 0) preferredWidth_ = measure_.GetPreferredWidth(text_, Settings());
  return preferredWidth_;
}

float Text::preferredHeight() const {
  const UiRect* r = rectTransform();
  const float width = r ? r->rect().width : 0;
  // Wrapping makes the height depend on the width, so the cached value holds only for the width it
  // was measured at. A rectangle that merely grows taller reuses it.
  if (preferredHeight_ < 0 || preferredHeightAt_ != width) {
    preferredHeight_ = measure_.GetPreferredHeight(text_, Settings());
    preferredHeightAt_ = width;
  }
  return preferredHeight_;
}

void Text::OnRectChanged() {
  // Preferred sizes are kept: the width ignores the rectangle, and the height checks its own key.
  layoutValid_ = false;
  Graphic::OnRectChanged();
}

void Text::OnPopulateMesh(UiMesh& mesh) {
  // Colours live in the layout (rich-text runs start from the drawn colour): lay out again.
  layoutValid_ = false;
  // Each quad covers the glyph's cell with texture coordinates from 0 to 1.
  for (const TextGlyph& glyph : generator().glyphs())
    mesh.AddQuad(glyph.cell.min(), glyph.cell.max(), Vector2{0, 0}, Vector2{1, 1}, glyph.color);
}

}  // namespace engine
