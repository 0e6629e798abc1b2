/*
 * Holds RGBA pixels, converts them from and to PNG with libpng's simplified API, and groups
 * sprites over a texture into an atlas. DecodePng and EncodePng meet at the pixel vector, four
 * bytes per pixel with no row padding. Ownership differs by class: a sprite merely refers to its
 * texture, while an atlas deletes its texture and sprites itself.
 */
#include "engine/assets/texture.h"

#include <png.h>

#include <cstring>
#include <stdexcept>

namespace engine {

Texture::Texture(int width, int height, std::vector<uint8_t> rgba)
    : width_(width), height_(height), pixels_(std::move(rgba)) {
  // Negative sizes are ruled out before the cast to size_t, which also keeps the product from
  // overflowing int: 32768 x 32768 x 4 is 4294967296. The check reads pixels_ because rgba has
  // been moved from.
  if (width < 0 || height < 0 || pixels_.size() != static_cast<size_t>(width) * height * 4)
    throw std::invalid_argument("texture pixels must be width * height * 4 bytes");
}

Asset* Texture::Clone() const {
  auto* t = new Texture(width_, height_, pixels_);
  t->SetPath(path());
  t->SetName(name());
  return t;
}

Texture* Texture::DecodePng(std::string_view png, std::string& error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
    error = std::string("not a PNG image: ") + image.message;
    png_image_free(&image);
    return nullptr;
  }
  // Bound the allocation a hostile header could ask for (16384 x 16384 RGBA is 1 GiB).
  if (image.width == 0 || image.height == 0 || image.width > 16384 || image.height > 16384) {
    error = "PNG image size " + std::to_string(image.width) + "x" + std::to_string(image.height) + " is out of range";
    png_image_free(&image);
    return nullptr;
  }
  // Set after the header is read, this makes libpng convert whatever the file holds to four 8-bit
  // channels. PNG_IMAGE_SIZE depends on it, so it must come before the allocation.
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    error = std::string("damaged PNG image: ") + image.message;
    png_image_free(&image);
    return nullptr;
  }
  return new Texture(static_cast<int>(image.width), static_cast<int>(image.height), std::move(pixels));
}

std::string Texture::EncodePng() const {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width_);
  image.height = static_cast<png_uint_32>(height_);
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // The first pass only measures the output; the second writes it, and size then holds the bytes
  // used.
  if (!png_image_write_get_memory_size(image, size, 0, pixels_.data(), 0, nullptr))
    throw std::runtime_error(std::string("PNG encoding failed: ") + image.message);
  std::string out(size, '\0');
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels_.data(), 0, nullptr))
    throw std::runtime_error(std::string("PNG encoding failed: ") + image.message);
  out.resize(size);
  return out;
}

Sprite::Sprite(Ref<Texture> texture, Rect rect, Vector2 pivot, Vector4 border, float pixelsPerUnit)
    : texture_(std::move(texture)), rect_(rect), pivot_(pivot), border_(border), pixelsPerUnit_(pixelsPerUnit) {}

Asset* Sprite::Clone() const {
  auto* s = new Sprite(texture_, rect_, pivot_, border_, pixelsPerUnit_);
  s->SetPath(path());
  s->SetName(name());
  return s;
}

SpriteAtlas::~SpriteAtlas() {
  for (auto& s : sprites_) DeleteAsset(s);
  DeleteAsset(texture_);
}

void SpriteAtlas::SetTexture(Texture* texture) {
  DeleteAsset(texture_);
  texture_ = Ref<Texture>(texture);
}

void SpriteAtlas::AddSprite(Sprite* sprite) { sprites_.emplace_back(sprite); }

// With duplicate names the first one added wins.
Sprite* SpriteAtlas::GetSprite(const std::string& name) const {
  for (auto& s : sprites_)
    if (s && s->name() == name) return s.get();
  return nullptr;
}

// Empty references are left out, so the result can be shorter than spriteCount.
std::vector<Sprite*> SpriteAtlas::sprites() const {
  std::vector<Sprite*> out;
  for (auto& s : sprites_)
    if (s) out.push_back(s.get());
  return out;
}

Asset* SpriteAtlas::Clone() const {
  auto* a = new SpriteAtlas();
  a->SetPath(path());
  a->SetName(name());
  if (texture_) a->SetTexture(static_cast<Texture*>(texture_->Clone()));
  for (auto& s : sprites_) {
    if (!s) continue;
    // Sprite::Clone would keep the original's texture, so each sprite is rebuilt over the copied
    // one, which therefore has to be set first.
    auto* copy = new Sprite(a->texture_, s->rect(), s->pivot(), s->border(), s->pixelsPerUnit());
    copy->SetName(s->name());
    copy->SetPath(s->path());
    a->AddSprite(copy);
  }
  return a;
}

}  // namespace engine
