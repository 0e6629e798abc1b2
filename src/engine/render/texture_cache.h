#pragma once
// Textures as cairo surfaces (premultiplied ARGB), converted once per texture and tint. Textures never change
// their pixels, so an entry stays valid while its texture lives; entries of destroyed textures are dropped.
// A colour animated every frame makes a new tint every frame: past a budget, entries not used in the
// current frame go, the longest unused first.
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
  // Starts a frame: drops entries whose textures are gone, and the least recently used past the budget.
  void Sweep();
  size_t size() const { return entries_.size(); }
  size_t bytes() const { return bytes_; }
  static constexpr size_t kMaxEntries = 512;
  static constexpr size_t kMaxBytes = size_t(128) << 20;

 private:
  struct Entry {
    Ref<Texture> texture;
    cairo_surface_t* surface = nullptr;
    cairo_pattern_t* pattern = nullptr;
    size_t bytes = 0;
    unsigned long long lastUsed = 0;
  };
  void Drop(std::map<std::pair<int, uint32_t>, Entry>::iterator it);
  std::map<std::pair<int, uint32_t>, Entry> entries_;
  cairo_pattern_t* placeholder_ = nullptr;
  cairo_surface_t* placeholderSurface_ = nullptr;
  size_t bytes_ = 0;
  unsigned long long frame_ = 0;
};

}  // namespace engine
