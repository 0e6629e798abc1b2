/*
 * Opens a font from a file or from memory and gives FreeType and HarfBuzz the same bytes. Load and
 * FromBytes each make a blob and pass it to Init, which reads the metrics and builds the shaping
 * objects. A face is handed out only if Init succeeds, so the other methods can count on those
 * objects. Shape reuses one buffer per face, so calls on the same face must not overlap.
 */
#include "engine/ui/font_face.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include <filesystem>

namespace engine {
namespace {

// One FreeType library for all faces; faces are used on the main thread only.
FT_Library Library() {
  // Initialised once, on first use. A failure is kept as null and not tried again; Init reports it
  // for every face.
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) l = nullptr;
    return l;
  }();
  return lib;
}

}  // namespace

// The blob goes last: FreeType does not copy the memory passed to FT_New_Memory_Face, so the bytes
// must outlive the face. The null checks matter because Init can fail halfway.
FontFace::~FontFace() {
  if (hbBuffer_) hb_buffer_destroy(static_cast<hb_buffer_t*>(hbBuffer_));
  if (hbFont_) hb_font_destroy(static_cast<hb_font_t*>(hbFont_));
  if (ftFace_) FT_Done_Face(static_cast<FT_Face>(ftFace_));
  if (blob_) hb_blob_destroy(static_cast<hb_blob_t*>(blob_));
}

std::string_view FontFace::fontBytes() const {
  unsigned length = 0;
  const char* data = blob_ ? hb_blob_get_data(static_cast<hb_blob_t*>(blob_), &length) : nullptr;
  return data ? std::string_view(data, length) : std::string_view();
}

// The file is mapped, not read: a CJK font is tens of megabytes of which a screen needs a few tables.
std::unique_ptr<FontFace> FontFace::Load(const std::string& path, int index, std::string& error) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    error = "cannot open font file " + path + ": it is a folder";
    return nullptr;
  }
  // From here the blob belongs to the FontFace, whose destructor releases it if Init fails.
  hb_blob_t* blob = hb_blob_create_from_file_or_fail(path.c_str());
  if (!blob) {
    error = "cannot open font file " + path;
    return nullptr;
  }
  std::unique_ptr<FontFace> f(new FontFace());
  f->blob_ = blob;
  f->index_ = index;
  f->source_ = path;
  if (!f->Init(error)) {
    error = path + ": " + error;
    return nullptr;
  }
  return f;
}

std::unique_ptr<FontFace> FontFace::FromBytes(std::string_view bytes, int index, std::string& error) {
  // HarfBuzz owns this copy and deletes it through the callback when the blob's last reference
  // goes. For empty input that happens at once, and Init then reports an empty font.
  auto* copy = new std::string(bytes);
  std::unique_ptr<FontFace> f(new FontFace());
  f->blob_ = hb_blob_create(copy->data(), static_cast<unsigned>(copy->size()), HB_MEMORY_MODE_READONLY, copy,
                            [](void* owned) { delete static_cast<std::string*>(owned); });
  f->index_ = index;
  f->source_ = "(memory)";
  if (!f->Init(error)) return nullptr;
  return f;
}

bool FontFace::Init(std::string& error) {
  if (!Library()) {
    error = "FreeType could not start";
    return false;
  }
  const std::string_view bytes = fontBytes();
  if (bytes.empty()) {
    error = "the font is empty";
    return false;
  }
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(Library(), reinterpret_cast<const FT_Byte*>(bytes.data()), static_cast<FT_Long>(bytes.size()),
                         index_, &face) != 0) {
    error = "not a font FreeType can read (or no face " + std::to_string(index_) + ")";
    return false;
  }
  ftFace_ = face;
  if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
    error = "not a scalable font";
    return false;
  }
  unitsPerEm_ = face->units_per_EM;
  ascender_ = face->ascender;
  descender_ = face->descender;
  // Without a usable height, the line spans ascender to descender: 880 and -120 give 880 - (-120)
  // = 1000.
  lineHeight_ = face->height > 0 ? face->height : ascender_ - descender_;
  family_ = face->family_name ? face->family_name : "";
  // Shaping in design units, with HarfBuzz's own OpenType functions reading the font's tables.
  hb_face_t* hbFace = hb_face_create(static_cast<hb_blob_t*>(blob_), static_cast<unsigned>(index_));
  hb_font_t* font = hb_font_create(hbFace);
  // Drops only this function's reference; the font keeps its own.
  hb_face_destroy(hbFace);
  // With the scale equal to the em size, advances and offsets come out in design units.
  hb_font_set_scale(font, unitsPerEm_, unitsPerEm_);
  hbFont_ = font;
  hbBuffer_ = hb_buffer_create();
  return true;
}

bool FontFace::HasGlyph(uint32_t codepoint) const {
  // Index 0 is FreeType's answer for a character the font does not map.
  return FT_Get_Char_Index(static_cast<FT_Face>(ftFace_), codepoint) != 0;
}

void FontFace::Shape(const char* utf8, int length, std::vector<ShapedGlyph>& out) const {
  auto* buf = static_cast<hb_buffer_t*>(hbBuffer_);
  // Also clears the direction and script guessed for the previous text, so each call guesses
  // afresh.
  hb_buffer_clear_contents(buf);
  hb_buffer_add_utf8(buf, utf8, length, 0, length);
  hb_buffer_guess_segment_properties(buf);
  hb_shape(static_cast<hb_font_t*>(hbFont_), buf, nullptr, 0);
  unsigned n = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
  out.reserve(out.size() + n);
  // After shaping, the codepoint field holds a glyph index, not a character. Clusters are byte
  // offsets because the text was added as UTF-8.
  for (unsigned i = 0; i < n; ++i)
    out.push_back(ShapedGlyph{info[i].codepoint, info[i].cluster, pos[i].x_advance, pos[i].x_offset, pos[i].y_offset});
}

}  // namespace engine
