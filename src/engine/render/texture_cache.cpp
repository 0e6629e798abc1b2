/*
 * Turns RGBA textures into tinted, premultiplied cairo patterns and keeps them for reuse. Get
 * returns a stored pattern when one matches and otherwise converts the pixels and stores the
 * result; undrawable textures share one checkerboard. Each entry owns its surface and pattern, and
 * bytes_ tracks the total size of the surfaces. Sweep advances the frame counter that Get stamps
 * on entries, so ages are right only if it runs once per frame. Returned patterns stay the cache's
 * property: callers must not destroy them or keep them past the next Sweep.
 */
#include "engine/render/texture_cache.h"

#include <cairo.h>

#include <algorithm>
#include <vector>

namespace engine {
namespace {

// Clamping first makes out-of-range colours saturate instead of wrapping, and the added 0.5 rounds
// to nearest: 0.5 gives 127.5 + 0.5 = 128.
uint8_t Byte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); }

// The pattern takes its own reference to the surface, so the caller still has to release both. PAD
// extends the edge pixels outwards, which keeps bilinear filtering from blending the border with
// transparency.
cairo_pattern_t* PatternOf(cairo_surface_t* s) {
  cairo_pattern_t* p = cairo_pattern_create_for_surface(s);
  cairo_pattern_set_filter(p, CAIRO_FILTER_BILINEAR);
  cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
  return p;
}

}  // namespace

TextureCache::~TextureCache() {
  for (auto& [key, e] : entries_) {
    cairo_pattern_destroy(e.pattern);
    cairo_surface_destroy(e.surface);
  }
  if (placeholder_) cairo_pattern_destroy(placeholder_);
  if (placeholderSurface_) cairo_surface_destroy(placeholderSurface_);
}

// Get's conversion loop reads width * height * 4 bytes without further checks, so the size must
// match exactly: a 2 x 3 texture needs 24 bytes.
bool TextureCache::Drawable(const Texture* t) {
  return t && t->width() > 0 && t->height() > 0 &&
         t->pixels().size() == static_cast<size_t>(t->width()) * static_cast<size_t>(t->height()) * 4;
}

cairo_pattern_t* TextureCache::Get(const Texture* texture, const Color& tint) {
  if (!Drawable(texture)) return Placeholder();
  const uint8_t tr = Byte(tint.r), tg = Byte(tint.g), tb = Byte(tint.b);
  // Alpha is left out, so a fade reuses one entry, as do tints that round to the same bytes. Tint
  // (1, 0.5, 0) gives 0xFF8000.
  const uint32_t tintKey = (uint32_t(tr) << 16) | (uint32_t(tg) << 8) | tb;
  const auto key = std::make_pair(texture->GetInstanceID(), tintKey);
  // The id alone is not proof: the entry must also still refer to this very texture.
  if (auto it = entries_.find(key); it != entries_.end() && it->second.texture.get() == texture) {
    it->second.lastUsed = frame_;
    return it->second.pattern;
  }

  const int w = texture->width(), h = texture->height();
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_surface_flush(s);
  unsigned char* dst = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  const uint8_t* src = texture->pixels().data();
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(dst + static_cast<size_t>(y) * stride);
    for (int x = 0; x < w; ++x, src += 4) {
      const uint32_t a = src[3];
      // Tint, then premultiply: both divide by 255 once.
      const uint32_t r = (uint32_t(src[0]) * tr * a + 32512) / 65025;
      // The divisor is 255 * 255, and half of it is added to round. Source 200 with tint 128 and
      // alpha 128 gives (3276800 + 32512) / 65025 = 50.
      const uint32_t g = (uint32_t(src[1]) * tg * a + 32512) / 65025;
      const uint32_t b = (uint32_t(src[2]) * tb * a + 32512) / 65025;
      row[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  // Cairo has to be told that its pixels were written directly, or it may draw from older
  // contents.
  cairo_surface_mark_dirty(s);
  if (auto old = entries_.find(key); old != entries_.end()) Drop(old);  // an id reused by a new texture
  const size_t size = static_cast<size_t>(stride) * static_cast<size_t>(h);
  bytes_ += size;
  Entry& e = entries_[key];
  e = Entry{Ref<Texture>(texture), s, PatternOf(s), size, frame_};
  return e.pattern;
}

cairo_pattern_t* TextureCache::Placeholder() {
  if (placeholder_) return placeholder_;
  placeholderSurface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 16, 16);
  cairo_surface_flush(placeholderSurface_);
  unsigned char* d = cairo_image_surface_get_data(placeholderSurface_);
  const int stride = cairo_image_surface_get_stride(placeholderSurface_);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      reinterpret_cast<uint32_t*>(d + y * stride)[x] = ((x / 8 + y / 8) % 2) ? 0xFF000000u : 0xFFFF00FFu;
  cairo_surface_mark_dirty(placeholderSurface_);
  placeholder_ = cairo_pattern_create_for_surface(placeholderSurface_);
  cairo_pattern_set_filter(placeholder_, CAIRO_FILTER_NEAREST);
  cairo_pattern_set_extend(placeholder_, CAIRO_EXTEND_REPEAT);
  return placeholder_;
}

// Invalidates `it` but no other iterator into the map, which Sweep depends on when it drops
// several in a row.
void TextureCache::Drop(std::map<std::pair<int, uint32_t>, Entry>::iterator it) {
  cairo_pattern_destroy(it->second.pattern);
  cairo_surface_destroy(it->second.surface);
  bytes_ -= it->second.bytes;
  entries_.erase(it);
}

void TextureCache::Sweep() {
  ++frame_;
  for (auto it = entries_.begin(); it != entries_.end();) {
    auto next = std::next(it);
    if (!it->second.texture) Drop(it);
    it = next;
  }
  if (entries_.size() <= kMaxEntries && bytes_ <= kMaxBytes) return;
  // Oldest first; what the last frame drew stays, so a frame never converts its own textures twice.
  std::vector<std::map<std::pair<int, uint32_t>, Entry>::iterator> old;
  // With frame_ just raised to 10, entries stamped 9 stay and those stamped 8 or less may go. The
  // cache can therefore remain over budget when the last frame alone used that much.
  for (auto it = entries_.begin(); it != entries_.end(); ++it)
    if (it->second.lastUsed + 1 < frame_) old.push_back(it);
  std::sort(old.begin(), old.end(), [](auto a, auto b) { return a->second.lastUsed < b->second.lastUsed; });
  for (auto it : old) {
    if (entries_.size() <= kMaxEntries && bytes_ <= kMaxBytes) break;
    Drop(it);
  }
}

}  // namespace engine
