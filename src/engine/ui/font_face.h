#pragma once
// One font face: FreeType for its metrics, HarfBuzz for shaping. Shaping runs at the face's design units
// (no hinting), so one shaped run serves every size: positions scale by size / unitsPerEm.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct ShapedGlyph {
  uint32_t glyph = 0;
  uint32_t cluster = 0;  // byte offset of the first character of the glyph's cluster in the shaped text
  int32_t advance = 0;   // design units
  int32_t offsetX = 0, offsetY = 0;
};

class FontFace {
 public:
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  // A face of a font file (collections: the face at index). Null, with the reason, when it cannot be read.
  static std::unique_ptr<FontFace> Load(const std::string& path, int index, std::string& error);
  // The same from bytes in memory (fonts loaded as assets); the bytes are copied.
  static std::unique_ptr<FontFace> FromBytes(std::string_view bytes, int index, std::string& error);

  const std::string& family() const { return family_; }
  const std::string& source() const { return source_; }
  int index() const { return index_; }
  int unitsPerEm() const { return unitsPerEm_; }
  // Design units; descender is negative. lineHeight includes the line gap.
  int ascender() const { return ascender_; }
  int descender() const { return descender_; }
  int lineHeight() const { return lineHeight_; }
  // The font file's bytes (mapped for a file), so a renderer can open its own face with the same metrics.
  std::string_view fontBytes() const;
  bool HasGlyph(uint32_t codepoint) const;

  // Shapes UTF-8 text in one direction and script guessed from its contents; appends to out.
  void Shape(const char* utf8, int length, std::vector<ShapedGlyph>& out) const;

 private:
  FontFace() = default;
  bool Init(std::string& error);
  void* blob_ = nullptr;  // hb_blob_t*: the font's bytes, mapped from the file or owning a copy
  std::string family_;
  std::string source_;
  int index_ = 0;
  int unitsPerEm_ = 1000;
  int ascender_ = 880, descender_ = -120, lineHeight_ = 1000;
  void* ftFace_ = nullptr;  // FT_Face
  void* hbFont_ = nullptr;  // hb_font_t*
  void* hbBuffer_ = nullptr;  // hb_buffer_t*, reused by every shaping call
};

}  // namespace engine
