#include "engine/assets/texture.h"

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace engine {

Texture::Texture(int width, int height, std::vector<uint8_t> rgba)
    : width_(width), height_(height), pixels_(std::move(rgba)) {
  if (width < 0 || height < 0 || pixels_.size() != static_cast<size_t>(width) * height * 4)
    throw std::invalid_argument("texture pixels must be width * height * 4 bytes");
}

Asset* Texture::Clone() const {
  auto* t = new Texture(width_, height_, pixels_);
  t->filter_ = filter_;
  t->wrap_ = wrap_;
  t->SetPath(path());
  t->SetName(name());
  return t;
}

namespace {
uint32_t BigEndian32(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// Deflate packs at most 1032 bytes into one, so image data smaller than its rows / 1032 cannot hold
// the size the header claims: a few hundred bytes must not cost a gigabyte before the decoder notices.
// The rows are counted without interlacing, which only adds to them.
bool DataCoversClaim(std::string_view png, std::string& error) {
  const auto* p = reinterpret_cast<const unsigned char*>(png.data());
  const size_t n = png.size();
  if (n < 8 + 8 + 13 || std::memcmp(p + 12, "IHDR", 4) != 0) return true;  // libpng has judged the header
  const uint64_t width = BigEndian32(p + 16), height = BigEndian32(p + 20);
  const unsigned bitDepth = p[24], colourType = p[25];
  const unsigned samples = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
  const uint64_t rowBytes = (width * samples * bitDepth + 7) / 8;
  const uint64_t rows = height * (rowBytes + 1);  // each row has a filter byte
  uint64_t data = 0;
  for (size_t at = 8; at + 8 <= n;) {
    const uint64_t length = BigEndian32(p + at);
    if (std::memcmp(p + at + 4, "IDAT", 4) == 0) data += std::min<uint64_t>(length, n - (at + 8));
    if (std::memcmp(p + at + 4, "IEND", 4) == 0) break;
    at += 12 + static_cast<size_t>(std::min<uint64_t>(length, n));
  }
  if (data * 1032 + 1032 >= rows) return true;
  error = "PNG image claims " + std::to_string(width) + "x" + std::to_string(height) + " but holds only " +
          std::to_string(data) + " bytes of image data";
  return false;
}
}  // namespace

Texture* Texture::DecodePng(std::string_view png, std::string& error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
    error = std::string("not a PNG image: ") + image.message;
    png_image_free(&image);
    return nullptr;
  }
  // Bound the allocation a hostile header could ask for (kMaxPngSide squared RGBA is 256 MiB).
  if (image.width == 0 || image.height == 0 || image.width > kMaxPngSide || image.height > kMaxPngSide) {
    error = "PNG image size " + std::to_string(image.width) + "x" + std::to_string(image.height) +
            " is out of range (at most " + std::to_string(kMaxPngSide) + " on a side)";
    png_image_free(&image);
    return nullptr;
  }
  if (!DataCoversClaim(png, error)) {
    png_image_free(&image);
    return nullptr;
  }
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

Sprite* SpriteAtlas::GetSprite(const std::string& name) const {
  for (auto& s : sprites_)
    if (s && s->name() == name) return s.get();
  return nullptr;
}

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
    auto* copy = new Sprite(a->texture_, s->rect(), s->pivot(), s->border(), s->pixelsPerUnit());
    copy->SetName(s->name());
    copy->SetPath(s->path());
    a->AddSprite(copy);
  }
  return a;
}

}  // namespace engine
