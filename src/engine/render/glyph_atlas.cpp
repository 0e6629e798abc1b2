/*
 * Turns glyphs into coverage bitmaps on the CPU and packs them into one square pixel buffer that
 * mirrors a device texture. Find answers from the glyph cache or, on a miss, gets an open face,
 * rasterises, copies the bitmap onto the current shelf and widens the band of dirty rows. Upload
 * sends that band, so it has to run between the last Find and the draw. Reset empties cache and
 * shelves but keeps faces and texture.
 */
#include "engine/render/glyph_atlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/ui/font_face.h"

namespace engine {

struct GlyphAtlas::Face {
  FT_Face ft = nullptr;
  size_t bytes = 0;
  std::string copy;  // the face reads from these bytes for its lifetime
  int sizeKey = -1;
  ~Face() {
    if (ft) FT_Done_Face(ft);
  }
};

GlyphAtlas::GlyphAtlas(RenderDevice& device, int size) : device_(device), size_(size) {
  pixels_.assign(static_cast<size_t>(size_) * static_cast<size_t>(size_), 0);
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) == 0) library_ = lib;
}

GlyphAtlas::~GlyphAtlas() {
  // Faces close before the library, because FT_Done_FreeType destroys the faces still open and
  // ~Face would then release them twice.
  faces_.clear();
  if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
  if (texture_) device_.DestroyTexture(texture_);
}

TextureId GlyphAtlas::texture() {
  if (!texture_) {
    std::string error;
    texture_ = device_.CreateTexture(size_, size_, TextureFormat::R8, pixels_.data(), TextureFilter::Bilinear,
                                     TextureWrap::Clamp, error);
    dirtyTop_ = dirtyBottom_ = 0;
  }
  return texture_;
}

GlyphAtlas::Face* GlyphAtlas::FaceFor(const FontFace* face) {
  auto& slot = faces_[face];
  // A failed open stays in its slot with a null ft, so it is not retried until the byte count
  // changes.
  if (slot && slot->bytes == face->fontBytes().size()) return slot->ft ? slot.get() : nullptr;
  slot = std::make_unique<Face>();
  slot->copy = std::string(face->fontBytes());
  slot->bytes = slot->copy.size();
  if (!library_ ||
      FT_New_Memory_Face(static_cast<FT_Library>(library_), reinterpret_cast<const FT_Byte*>(slot->copy.data()),
                         static_cast<FT_Long>(slot->copy.size()), face->index(), &slot->ft) != 0) {
    slot->ft = nullptr;
    return nullptr;
  }
  return slot.get();
}

const GlyphAtlas::Glyph* GlyphAtlas::Find(const FontFace* face, int style, float pixels, uint32_t glyph, bool& full) {
  full = false;
  // Size in 1/64 pixel, FreeType's 26.6 format: 12.5 becomes 800. At 72 dpi a point is one pixel.
  const int sizeKey = static_cast<int>(std::lround(pixels * 64));
  const auto key = std::make_tuple(face, style, sizeKey, glyph);
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;
  Face* f = FaceFor(face);
  if (!f || sizeKey <= 0) return nullptr;
  if (f->sizeKey != sizeKey) {
    if (FT_Set_Char_Size(f->ft, 0, sizeKey, 72, 72) != 0) return nullptr;
    f->sizeKey = sizeKey;
  }
  if (FT_Load_Glyph(f->ft, glyph, FT_LOAD_NO_HINTING) != 0) return nullptr;
  FT_GlyphSlot slot = f->ft->glyph;
  if (style & 1) FT_GlyphSlot_Embolden(slot);
  if (style & 2) FT_GlyphSlot_Oblique(slot);
  if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return nullptr;
  const FT_Bitmap& bm = slot->bitmap;
  const int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
  Glyph g;
  g.left = slot->bitmap_left;
  g.top = slot->bitmap_top;
  g.width = w, g.height = h;
  if (w > 0 && h > 0) {
    // Leaves `full` false, since no Reset could make room for this glyph.
    if (w + 2 > size_ || h + 2 > size_) return nullptr;  // larger than the whole atlas: not drawn
    // Shelves with a texel of space round each glyph, so filtering never picks up a neighbour.
    if (shelfX_ + w + 1 > size_) shelfX_ = 1, shelfY_ += shelfH_ + 1, shelfH_ = 0;
    if (shelfY_ + h + 1 > size_) {
      full = true;
      return nullptr;
    }
    g.x = shelfX_, g.y = shelfY_;
    for (int row = 0; row < h; ++row) {
      uint8_t* dst = &pixels_[static_cast<size_t>(g.y + row) * size_ + g.x];
      const uint8_t* src = bm.buffer + static_cast<ptrdiff_t>(row) * bm.pitch;
      if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
        // One bit per pixel, highest bit first: x = 10 tests mask 0x20 of byte 1.
        for (int x = 0; x < w; ++x) dst[x] = (src[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
      } else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
        std::memcpy(dst, src, static_cast<size_t>(w));
      } else {
        std::memset(dst, 255, static_cast<size_t>(w));  // colour bitmaps: drawn as solid coverage
      }
    }
    shelfX_ += w + 1;
    shelfH_ = std::max(shelfH_, h);
    // An empty band starts at this glyph; merging rows 40 to 52 into 0, 0 would upload from row 0.
    if (dirtyTop_ == dirtyBottom_) dirtyTop_ = g.y, dirtyBottom_ = g.y + h;
    dirtyTop_ = std::min(dirtyTop_, g.y), dirtyBottom_ = std::max(dirtyBottom_, g.y + h);
  }
  // Blank glyphs such as spaces are cached too, with zero size. Map nodes don't move, so the
  // pointer holds until Reset.
  return &glyphs_.emplace(key, g).first->second;
}

void GlyphAtlas::Upload() {
  if (!texture_) {
    texture();
    return;
  }
  if (dirtyTop_ == dirtyBottom_) return;
  device_.UpdateTexture(texture_, 0, dirtyTop_, size_, dirtyBottom_ - dirtyTop_,
                        &pixels_[static_cast<size_t>(dirtyTop_) * size_]);
  dirtyTop_ = dirtyBottom_ = 0;
}

void GlyphAtlas::Reset() {
  glyphs_.clear();
  std::fill(pixels_.begin(), pixels_.end(), 0);
  shelfX_ = 1, shelfY_ = 1, shelfH_ = 0;
  // The cleared pixels differ from the texture everywhere, so every row is dirty.
  dirtyTop_ = 0, dirtyBottom_ = size_;
}

}  // namespace engine
