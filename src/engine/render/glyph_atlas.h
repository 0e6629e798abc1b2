#pragma once
// Glyphs rasterised with FreeType (unhinted, grey coverage; bold and italic synthesised) into one R8 atlas
// texture, packed in shelves and uploaded in dirty row bands before they are drawn. Faces are opened over
// a copy of the layout face's bytes, so metrics match the layout. When the atlas is full it starts over;
// the renderer draws what it has collected first.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/render/render_device.h"

namespace engine {

class FontFace;

class GlyphAtlas {
 public:
  struct Glyph {
    int x = 0, y = 0, width = 0, height = 0;  // in the atlas, rows down
    int left = 0, top = 0;                    // bitmap offset from the pen, y up
  };

  GlyphAtlas(RenderDevice& device, int size = 1024);
  ~GlyphAtlas();
  GlyphAtlas(const GlyphAtlas&) = delete;
  GlyphAtlas& operator=(const GlyphAtlas&) = delete;

  // The glyph at `pixels` size (style: 0 normal, 1 bold, 2 italic, 3 both); null when the face cannot be
  // opened. Sets `full` (and returns null) when the atlas has no room: Reset, then ask again.
  const Glyph* Find(const FontFace* face, int style, float pixels, uint32_t glyph, bool& full);
  // Uploads what changed since the last upload; call before drawing.
  void Upload();
  // Empties the atlas (its texture stays).
  void Reset();
  TextureId texture();
  int size() const { return size_; }

 private:
  struct Face;
  Face* FaceFor(const FontFace* face);

  RenderDevice& device_;
  int size_;
  TextureId texture_ = 0;
  std::vector<uint8_t> pixels_;
  int shelfX_ = 1, shelfY_ = 1, shelfH_ = 0;
  int dirtyTop_ = 0, dirtyBottom_ = 0;  // rows [top, bottom) not uploaded yet
  void* library_ = nullptr;              // FT_Library
  std::map<const FontFace*, std::unique_ptr<Face>> faces_;
  std::map<std::tuple<const FontFace*, int, int, uint32_t>, Glyph> glyphs_;
};

}  // namespace engine
