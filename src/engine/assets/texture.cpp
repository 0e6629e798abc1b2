/*
 * Turns source bytes into textures, sprites and sprite atlases, and copies, encodes and frees
 * them. A texture holds its pixels as RGBA, four bytes each, whatever form the PNG had. The sprite
 * and atlas decoders load the texture they name first, because SpriteShape checks each rect
 * against its size. A sprite shares its texture, while an atlas owns both its texture and its
 * sprites. The registrations at the end connect file endings to these decoders and let a texture
 * answer a request for a sprite.
 */
#include "engine/assets/texture.h"

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "engine/assets/asset_types.h"

namespace engine {

Texture::Texture(int width, int height, std::vector<uint8_t> rgba)
    : width_(width), height_(height), pixels_(std::move(rgba)) {
  // The member is measured because `rgba` has already been moved from. The cast makes the product
  // a size_t instead of an int: 2 x 3 needs 24 bytes. A 0 x 0 texture with no pixels is accepted.
  if (width < 0 || height < 0 || pixels_.size() != static_cast<size_t>(width) * height * 4)
    throw std::invalid_argument("texture pixels must be width * height * 4 bytes");
}

namespace {
// One reader serves all textures; until one is set, ReadPixels returns false.
Texture::FrameReader g_frameReader = nullptr;
}  // namespace

void Texture::SetFrameReader(FrameReader reader) { g_frameReader = reader; }

bool Texture::ReadPixels(const Rect& source, int x, int y) { return g_frameReader && g_frameReader(*this, source, x, y); }

// Stricter than the constructor, which lets a side be zero. `what` opens the message.
void Texture::CheckScriptSize(int width, int height, const char* what) {
  if (width <= 0 || height <= 0 || width > 8192 || height > 8192)
    throw std::invalid_argument(std::string(what) + " size must be 1..8192 on each side, not " + std::to_string(width) +
                                "x" + std::to_string(height));
}

// The pixels are copied, so the two textures share no data. Filter and wrap are not constructor
// arguments and are set separately.
Asset* Texture::Clone() const {
  auto* t = new Texture(width_, height_, pixels_);
  t->filter_ = filter_;
  t->wrap_ = wrap_;
  t->SetPath(path());
  t->SetName(name());
  return t;
}

namespace {
// PNG stores the high byte first: 0, 0, 1, 0 gives 256. Each byte is widened before the shift so
// that the top one does not reach an int's sign bit.
uint32_t BigEndian32(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// Deflate packs at most 1032 bytes into one, so image data smaller than its rows / 1032 cannot hold
// the size the header claims: a few hundred bytes must not cost a gigabyte before the decoder notices.
// The rows are counted without interlacing, which only adds to them.
bool DataCoversClaim(std::string_view png, std::string& error) {
  const auto* p = reinterpret_cast<const unsigned char*>(png.data());
  const size_t n = png.size();
  // 29 bytes are the signature, the first chunk's length and type, and the 13 bytes of IHDR data.
  if (n < 8 + 8 + 13 || std::memcmp(p + 12, "IHDR", 4) != 0) return true;  // libpng has judged the header
  const uint64_t width = BigEndian32(p + 16), height = BigEndian32(p + 20);
  const unsigned bitDepth = p[24], colourType = p[25];
  // Colour types 2, 4 and 6 are RGB, grey with alpha, and RGBA; grey and palette images have one
  // sample per pixel.
  const unsigned samples = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
  // Rounded up to whole bytes: 10 one-bit pixels take 2.
  const uint64_t rowBytes = (width * samples * bitDepth + 7) / 8;
  const uint64_t rows = height * (rowBytes + 1);  // each row has a filter byte
  uint64_t data = 0;
  for (size_t at = 8; at + 8 <= n;) {
    const uint64_t length = BigEndian32(p + at);
    // Only bytes that are present count, however long the chunk claims to be.
    if (std::memcmp(p + at + 4, "IDAT", 4) == 0) data += std::min<uint64_t>(length, n - (at + 8));
    if (std::memcmp(p + at + 4, "IEND", 4) == 0) break;
    // Length, type and checksum take 12 bytes around the data. Each step is at least that long, so
    // the loop ends, and a step past the end stops it.
    at += 12 + static_cast<size_t>(std::min<uint64_t>(length, n));
  }
  // A 1000 x 1000 RGBA image with 8-bit samples has 1000 * 4001 = 4001000 bytes of rows, so 3876
  // bytes of data pass and 3875 do not. The added 1032 keeps the rounding on the lenient side.
  if (data * 1032 + 1032 >= rows) return true;
  error = "PNG image claims " + std::to_string(width) + "x" + std::to_string(height) + " but holds only " +
          std::to_string(data) + " bytes of image data";
  return false;
}
}  // namespace

// The caller owns the result. The order matters: the header is read, its size and data are
// checked, and only then is the pixel buffer allocated.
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
  // Set after the header is read, which fills in the file's own format, and before PNG_IMAGE_SIZE,
  // which depends on it.
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    error = std::string("damaged PNG image: ") + image.message;
    png_image_free(&image);
    return nullptr;
  }
  return new Texture(static_cast<int>(image.width), static_cast<int>(image.height), std::move(pixels));
}

// Runs the encoder twice: once to learn the size, once to write into a buffer of that size.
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

// The rect is taken as given; the decoders check theirs in SpriteShape beforehand.
Sprite::Sprite(Ref<Texture> texture, Rect rect, Vector2 pivot, Vector4 border, float pixelsPerUnit)
    : texture_(std::move(texture)), rect_(rect), pivot_(pivot), border_(border), pixelsPerUnit_(pixelsPerUnit) {}

// The copy refers to the same texture, unlike an atlas's clone.
Asset* Sprite::Clone() const {
  auto* s = new Sprite(texture_, rect_, pivot_, border_, pixelsPerUnit_);
  s->SetPath(path());
  s->SetName(name());
  return s;
}

// The sprites refer to the texture, so they are deleted before it.
SpriteAtlas::~SpriteAtlas() {
  for (auto& s : sprites_) DeleteAsset(s);
  DeleteAsset(texture_);
}

// Takes ownership and deletes the previous texture. Sprites keep their own reference, so the
// texture has to be set before they are added.
void SpriteAtlas::SetTexture(Texture* texture) {
  DeleteAsset(texture_);
  texture_ = Ref<Texture>(texture);
}

// The atlas owns the sprite from here on.
void SpriteAtlas::AddSprite(Sprite* sprite) { sprites_.emplace_back(sprite); }

Sprite* SpriteAtlas::GetSprite(const std::string& name) const {
  for (auto& s : sprites_)
    if (s && s->name() == name) return s.get();
  return nullptr;
}

// Empty references are skipped, so the list can be shorter than the number of sprites added.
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
    // Sprite::Clone would keep pointing at the original's texture, so each sprite is rebuilt on
    // the texture of the new atlas.
    auto* copy = new Sprite(a->texture_, s->rect(), s->pivot(), s->border(), s->pixelsPerUnit());
    copy->SetName(s->name());
    copy->SetPath(s->path());
    a->AddSprite(copy);
  }
  return a;
}

// The source forms (docs/content-source.md) and the registrations.
namespace {

using nlohmann::json;

// Rect, pivot, border and pixels per unit of one sprite description.
bool SpriteShape(const json& j, const Texture& tex, Rect& rect, Vector2& pivot, Vector4& border, std::string& error) {
  float r[4] = {0, 0, static_cast<float>(tex.width()), static_cast<float>(tex.height())};
  if (j.contains("rect") && !decode::Floats(j["rect"], 4, r)) {
    error = "\"rect\" must be [x, y, width, height]";
    return false;
  }
  // Touching the edge is allowed: in a texture 64 wide, x 48 with width 16 passes and width 17 is
  // refused.
  if (r[0] < 0 || r[1] < 0 || r[2] < 0 || r[3] < 0 || r[0] + r[2] > tex.width() || r[1] + r[3] > tex.height()) {
    error = "the sprite's rect lies outside its texture";
    return false;
  }
  float p[2] = {0.5f, 0.5f};
  if (j.contains("pivot") && !decode::Floats(j["pivot"], 2, p)) {
    error = "\"pivot\" must be [x, y]";
    return false;
  }
  float b[4] = {0, 0, 0, 0};
  if (j.contains("border") && !decode::Floats(j["border"], 4, b)) {
    error = "\"border\" must be [left, bottom, right, top]";
    return false;
  }
  // The outputs are written only after every check has passed.
  rect = Rect{r[0], r[1], r[2], r[3]};
  pivot = Vector2(p[0], p[1]);
  border = Vector4(b[0], b[1], b[2], b[3]);
  return true;
}

std::unique_ptr<Asset> DecodeTexture(const AssetSource& src, std::string& error) {
  return std::unique_ptr<Asset>(Texture::DecodePng(src.entry.bytes, error));
}

std::unique_ptr<Asset> DecodeSprite(const AssetSource& src, std::string& error) {
  std::optional<json> j = decode::Json(src.entry.bytes, error);
  if (!j) return nullptr;
  if (!j->is_object() || !j->contains("texture") || !(*j)["texture"].is_string()) {
    error = "a sprite needs \"texture\": the path of its texture";
    return nullptr;
  }
  auto* tex = dynamic_cast<Texture*>(src.load((*j)["texture"].get<std::string>(), ResultType::Texture, error));
  if (!tex) return nullptr;
  Rect rect;
  Vector2 pivot;
  Vector4 border;
  if (!SpriteShape(*j, *tex, rect, pivot, border, error)) return nullptr;
  return std::make_unique<Sprite>(Ref<Texture>(tex), rect, pivot, border, decode::Number(*j, "pixelsPerUnit", 100.f));
}

std::unique_ptr<Asset> DecodeAtlas(const AssetSource& src, std::string& error) {
  std::optional<json> parsed = decode::Json(src.entry.bytes, error);
  if (!parsed) return nullptr;
  const json& j = *parsed;
  if (!j.is_object() || !j.contains("texture") || !j["texture"].is_string() || !j.contains("sprites") ||
      !j["sprites"].is_array()) {
    error = "a sprite atlas needs \"texture\" and a \"sprites\" list";
    return nullptr;
  }
  auto* shared = dynamic_cast<Texture*>(src.load(j["texture"].get<std::string>(), ResultType::Texture, error));
  if (!shared) return nullptr;
  auto atlas = std::make_unique<SpriteAtlas>();
  // The atlas owns its own copy of the page, so unloading the bundle's texture never breaks it.
  atlas->SetTexture(static_cast<Texture*>(shared->Clone()));
  // The atlas's value is the fallback for its sprites: with 50 here, a sprite that gives 200 uses
  // 200 and one that gives none uses 50.
  float ppu = decode::Number(j, "pixelsPerUnit", 100.f);
  for (auto& s : j["sprites"]) {
    if (!s.is_object() || !s.contains("name") || !s["name"].is_string()) {
      error = "every atlas sprite needs a \"name\"";
      return nullptr;
    }
    const std::string name = s["name"].get<std::string>();
    Rect rect;
    Vector2 pivot;
    Vector4 border;
    if (!SpriteShape(s, *atlas->texture(), rect, pivot, border, error)) {
      error = "sprite " + name + ": " + error;
      return nullptr;
    }
    // GetSprite returns the first match, so a second sprite of the same name could not be reached
    // by name.
    if (atlas->GetSprite(name)) {
      error = "the atlas names sprite " + name + " twice";
      return nullptr;
    }
    auto sprite = std::make_unique<Sprite>(Ref<Texture>(atlas->texture()), rect, pivot, border,
                                           decode::Number(s, "pixelsPerUnit", ppu));
    sprite->SetName(name);
    // Ownership moves to the atlas, whose destructor frees the sprites added so far if a later
    // entry fails.
    atlas->AddSprite(sprite.release());
  }
  return atlas;
}

// A texture asked for as a sprite: one sprite of the whole texture.
std::unique_ptr<Asset> WholeTextureSprite(Asset& stored) {
  // The cast is unchecked, so this function may be registered for textures only. The sprite refers
  // to the stored texture itself.
  auto& tex = static_cast<Texture&>(stored);
  auto sprite = std::make_unique<Sprite>(
      Ref<Texture>(&tex), Rect{0, 0, static_cast<float>(tex.width()), static_cast<float>(tex.height())},
      Vector2(0.5f, 0.5f), Vector4(), 100.f);
  sprite->SetPath(tex.path());
  sprite->SetName(tex.name());
  return sprite;
}

// The pointers stay owned by the atlas and must not be used after it goes.
std::vector<Asset*> AtlasSprites(Asset& atlas) {
  std::vector<Asset*> out;
  for (Sprite* s : static_cast<SpriteAtlas&>(atlas).sprites()) out.push_back(s);
  return out;
}

const AssetTypeRegistration kTexture{{
    .number = AssetType::Texture,
    .name = "Texture",
    .endings = {"png"},
    .decode = DecodeTexture,
    .cppType = typeid(Texture),
    .scriptClass = "Engine.Texture",
    .alsoAnswers = {{ResultType::Sprite, WholeTextureSprite}},
}};

const AssetTypeRegistration kSprite{{
    .number = AssetType::Sprite,
    .name = "Sprite",
    .endings = {"sprite"},
    .decode = DecodeSprite,
    .cppType = typeid(Sprite),
    .scriptClass = "Engine.Sprite",
}};

// A request for the atlas's sub-assets is typed as sprites and answered by AtlasSprites.
const AssetTypeRegistration kSpriteAtlas{{
    .number = AssetType::SpriteAtlas,
    .name = "SpriteAtlas",
    .endings = {"spriteatlas"},
    .decode = DecodeAtlas,
    .cppType = typeid(SpriteAtlas),
    .scriptClass = "Engine.SpriteAtlas",
    .subAssetType = ResultType::Sprite,
    .subAssets = AtlasSprites,
}};

}  // namespace

}  // namespace engine
