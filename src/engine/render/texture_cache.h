#pragma once
// Device textures of the engine's textures, uploaded (premultiplied) once per texture and kept while it
// lives; entries of destroyed textures are dropped at the next frame. Past a budget, textures not drawn
// in the last frame go, the longest unused first. A texture the device refuses (too large) is logged
// once and drawn as the placeholder.
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "engine/assets/texture.h"
#include "engine/core/object.h"
#include "engine/render/render_device.h"

namespace engine {

class TextureCache {
 public:
  explicit TextureCache(RenderDevice& device) : device_(device) {}
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // The device texture of `texture`, or the placeholder when it cannot be drawn.
  TextureId Get(const Texture* texture);
  // The magenta and black checkerboard drawn for a texture that failed to load (8-pixel squares, repeating).
  TextureId Placeholder();
  // A texture whose pixels live on the device (a render texture's colour): Get gives `id` for it.
  void SetDeviceTexture(const Texture* texture, TextureId id);
  // One white texel: what untextured geometry samples, so it batches with textured draws.
  TextureId White();
  static bool Drawable(const Texture* texture);
  // Whether a device texture this cache made has no texel short of opaque (draws over it need no blending).
  bool Opaque(TextureId id) const { return opaque_.count(id) != 0; }
  // Starts a frame: drops entries whose textures are gone, and the least recently used past the budget.
  void Sweep();
  size_t size() const { return entries_.size(); }
  size_t bytes() const { return bytes_; }
  static constexpr size_t kMaxEntries = 512;
  static constexpr size_t kMaxBytes = size_t(128) << 20;

 private:
  struct Entry {
    Ref<Texture> texture;
    TextureId id = 0;  // 0: refused by the device
    size_t bytes = 0;
    unsigned long long revision = 0;
    bool onDevice = false;  // not ours: a render texture's, destroyed with its target
    unsigned long long lastUsed = 0;
  };
  void Drop(std::map<int, Entry>::iterator it);

  RenderDevice& device_;
  std::map<int, Entry> entries_;
  std::vector<uint8_t> scratch_;
  std::set<TextureId> opaque_;
  TextureId placeholder_ = 0, white_ = 0;
  size_t bytes_ = 0;
  unsigned long long frame_ = 0;
};

}  // namespace engine
