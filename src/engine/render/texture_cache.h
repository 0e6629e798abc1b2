#pragma once
// Textures as cairo surfaces (premultiplied ARGB), converted once per texture and tint. Textures never change
// their pixels, so an entry stays valid while its texture lives; entries of destroyed textures are dropped.
#include <cstdint>
#include <map>
#include <utility>

#include "engine/assets/texture.h"
#include "engine/core/math/color.h"
#include "engine/core/object.h"

typedef struct _cairo_pattern cairo_pattern_t;
typedef struct _cairo_surface cairo_surface_t;

namespace engine {

class TextureCache {
 public:
  TextureCache() = default;
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // A pattern of the texture multiplied by the tint's colour (not its alpha), or the placeholder when the
  // texture cannot be drawn (pixels missing or not matching its size).
  cairo_pattern_t* Get(const Texture* texture, const Color& tint);
  // The magenta and black checkerboard drawn for a texture that failed to load.
  cairo_pattern_t* Placeholder();
  static bool Drawable(const Texture* texture);
  // Drops entries whose textures are gone.
  void Sweep();
  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    Ref<Texture> texture;
    cairo_surface_t* surface = nullptr;
    cairo_pattern_t* pattern = nullptr;
  };
  std::map<std::pair<int, uint32_t>, Entry> entries_;
  cairo_pattern_t* placeholder_ = nullptr;
  cairo_surface_t* placeholderSurface_ = nullptr;
};

}  // namespace engine
