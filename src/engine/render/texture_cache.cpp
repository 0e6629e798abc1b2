/*
 * Looks textures up by instance id and hands back the cached device texture while pointer and
 * revision still match. On a mismatch Get drops the entry, premultiplies the pixels into a shared
 * scratch buffer and uploads them again. A refused upload is cached as well, with id 0, so the
 * device is not asked again until the revision changes or the entry is dropped. Sweep advances the
 * frame counter that Get stamps on entries and evicts by that stamp.
 */
#include "engine/render/texture_cache.h"

#include <algorithm>

#include "engine/core/log.h"

namespace engine {

// The device must outlive the cache, because the textures are destroyed through it here. Ids given
// to SetDeviceTexture are left to their owner.
TextureCache::~TextureCache() {
  for (auto& [key, e] : entries_)
    if (e.id && !e.onDevice) device_.DestroyTexture(e.id);
  if (placeholder_) device_.DestroyTexture(placeholder_);
  if (white_) device_.DestroyTexture(white_);
}

bool TextureCache::Drawable(const Texture* t) {
  return t && t->width() > 0 && t->height() > 0 &&
         t->pixels().size() == static_cast<size_t>(t->width()) * static_cast<size_t>(t->height()) * 4;
}

void TextureCache::SetDeviceTexture(const Texture* texture, TextureId id) {
  const int key = texture->GetInstanceID();
  if (auto it = entries_.find(key); it != entries_.end()) Drop(it);
  Entry& e = entries_[key];
  // Counted as 0 bytes, so it uses up an entry but none of the byte budget. Get ignores the
  // revision of such an entry, as there are no pixels to upload.
  e = Entry{Ref<Texture>(texture), id, 0, texture->revision(), true, frame_};
}

TextureId TextureCache::Get(const Texture* texture) {
  if (!Drawable(texture)) return Placeholder();
  const int key = texture->GetInstanceID();
  if (auto it = entries_.find(key); it != entries_.end()) {
    Entry& e = it->second;
    if (e.texture.get() == texture && (e.onDevice || e.revision == texture->revision())) {
      e.lastUsed = frame_;
      return e.id ? e.id : Placeholder();
    }
    Drop(it);  // an id reused by a new texture, or pixels changed and applied
  }
  const int w = texture->width(), h = texture->height();
  const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
  // Premultiplied, so that filtering never bleeds the colour of clear texels into their neighbours.
  scratch_.resize(n);
  const uint8_t* src = texture->pixels().data();
  uint8_t* dst = scratch_.data();
  bool opaque = true;
  for (size_t i = 0; i < n; i += 4) {
    const uint32_t a = src[i + 3];
    opaque &= a == 255;
    if (a == 255) {
      dst[i] = src[i], dst[i + 1] = src[i + 1], dst[i + 2] = src[i + 2];
    } else {
      // Adding 127 rounds to nearest: 201 at alpha 128 is 100.9 and becomes 101, where plain
      // division would give 100.
      dst[i] = static_cast<uint8_t>((src[i] * a + 127) / 255);
      dst[i + 1] = static_cast<uint8_t>((src[i + 1] * a + 127) / 255);
      dst[i + 2] = static_cast<uint8_t>((src[i + 2] * a + 127) / 255);
    }
    dst[i + 3] = static_cast<uint8_t>(a);
  }
  std::string error;
  const TextureFilter filter =
      texture->filterMode() == Texture::FilterMode::Point ? TextureFilter::Nearest : TextureFilter::Bilinear;
  const TextureWrap wrap = texture->wrapMode() == Texture::WrapMode::Repeat ? TextureWrap::Repeat : TextureWrap::Clamp;
  const TextureId id = device_.CreateTexture(w, h, TextureFormat::Rgba8, scratch_.data(), filter, wrap, error);
  if (id && opaque) opaque_.insert(id);
  if (!id) Log::Error((texture->name().empty() ? std::string("cannot draw a texture: ") : "cannot draw the texture " + texture->name() + ": ") + error);
  Entry& e = entries_[key];
  e = Entry{Ref<Texture>(texture), id, id ? n : 0, texture->revision(), false, frame_};
  bytes_ += e.bytes;
  return id ? id : Placeholder();
}

TextureId TextureCache::Placeholder() {
  if (placeholder_) return placeholder_;
  uint8_t px[16 * 16 * 4];
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      uint8_t* p = px + (y * 16 + x) * 4;
      // Texel (0, 0) sums to 0 and is magenta, (8, 0) sums to 1 and is black, (8, 8) sums to 2 and
      // is magenta again.
      const bool black = (x / 8 + y / 8) % 2;
      p[0] = black ? 0 : 255, p[1] = 0, p[2] = black ? 0 : 255, p[3] = 255;
    }
  std::string error;
  placeholder_ = device_.CreateTexture(16, 16, TextureFormat::Rgba8, px, TextureFilter::Nearest, TextureWrap::Repeat, error);
  opaque_.insert(placeholder_);
  return placeholder_;
}

TextureId TextureCache::White() {
  if (white_) return white_;
  const uint8_t px[4] = {255, 255, 255, 255};
  std::string error;
  white_ = device_.CreateTexture(1, 1, TextureFormat::Rgba8, px, TextureFilter::Nearest, TextureWrap::Clamp, error);
  opaque_.insert(white_);
  return white_;
}

// Forgets the opaque mark along with the texture, so that an id the device hands out again is not
// taken for opaque. The iterator is invalid afterwards.
void TextureCache::Drop(std::map<int, Entry>::iterator it) {
  if (it->second.id && !it->second.onDevice) {
    opaque_.erase(it->second.id);
    device_.DestroyTexture(it->second.id);
  }
  bytes_ -= it->second.bytes;
  entries_.erase(it);
}

void TextureCache::Sweep() {
  ++frame_;
  for (auto it = entries_.begin(); it != entries_.end();) {
    // Taken first because Drop erases the current node; other map iterators stay valid, which the
    // eviction loop below relies on too.
    auto next = std::next(it);
    if (!it->second.texture) Drop(it);
    it = next;
  }
  if (entries_.size() <= kMaxEntries && bytes_ <= kMaxBytes) return;
  // Oldest first; what the last frame drew stays, so a frame never uploads its own textures twice.
  std::vector<std::map<int, Entry>::iterator> old;
  // In frame 10 an entry stamped 9 stays and one stamped 8 may go. With enough recent or on-device
  // entries the cache therefore remains over its budget.
  for (auto it = entries_.begin(); it != entries_.end(); ++it)
    if (it->second.lastUsed + 1 < frame_ && !it->second.onDevice) old.push_back(it);
  std::sort(old.begin(), old.end(), [](auto a, auto b) { return a->second.lastUsed < b->second.lastUsed; });
  for (auto it : old) {
    if (entries_.size() <= kMaxEntries && bytes_ <= kMaxBytes) break;
    Drop(it);
  }
}

}  // namespace engine
