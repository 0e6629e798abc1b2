#pragma once
// Textures (RGBA8, top row first), sprites over them, and sprite atlases.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/core/math/rect.h"
#include "engine/core/math/vector2.h"
#include "engine/core/math/vector4.h"

namespace engine {

class Texture : public Asset {
 public:
  Texture(int width, int height, std::vector<uint8_t> rgba);
  AssetType type() const override { return AssetType::Texture; }
  Asset* Clone() const override;
  int width() const { return width_; }
  int height() const { return height_; }
  // width * height * 4 bytes, rows top to bottom.
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  // Writable textures (made by scripts or read back from a frame): the pixels to change, then Apply, which
  // counts a revision so that a renderer uploads them again.
  std::vector<uint8_t>& mutablePixels() { return pixels_; }
  void Apply() { ++revision_; }
  unsigned long long revision() const { return revision_; }

  // How the texture is sampled where it is drawn: between texels (Point: the nearest; Bilinear: a blend)
  // and outside its 0..1 coordinates (Clamp: the edge texel; Repeat: tiled). A change counts a revision,
  // so a renderer uploads the texture again with the new sampling.
  enum class FilterMode : uint8_t { Point = 0, Bilinear = 1 };
  enum class WrapMode : uint8_t { Repeat = 0, Clamp = 1 };
  FilterMode filterMode() const { return filter_; }
  WrapMode wrapMode() const { return wrap_; }
  void SetFilterMode(FilterMode f) {
    if (f != filter_) filter_ = f, ++revision_;
  }
  void SetWrapMode(WrapMode w) {
    if (w != wrap_) wrap_ = w, ++revision_;
  }

  // Reads `source` of the frame being drawn (or the active render texture) into this texture at (x, y),
  // through the reader the renderer installs; false when there is no renderer or nothing to read.
  using FrameReader = bool (*)(Texture& into, const Rect& source, int x, int y);
  static void SetFrameReader(FrameReader reader);
  bool ReadPixels(const Rect& source, int x, int y);
  // Sizes of textures scripts make: a script's mistake is an error it hears (std::invalid_argument)
  // rather than an allocation the process cannot make.
  static void CheckScriptSize(int width, int height, const char* what);

  // The largest side a decoded PNG may have.
  static constexpr uint32_t kMaxPngSide = 8192;
  // PNG of any colour type and depth to RGBA8; nothing (and the reason in `error`) for a bad file, for
  // a side beyond kMaxPngSide, or for image data too small to hold the size the header claims (checked
  // before the pixels are allocated).
  static Texture* DecodePng(std::string_view png, std::string& error);
  // The texture as an 8-bit RGBA PNG.
  std::string EncodePng() const;

 private:
  int width_;
  int height_;
  std::vector<uint8_t> pixels_;
  unsigned long long revision_ = 0;
  FilterMode filter_ = FilterMode::Bilinear;
  WrapMode wrap_ = WrapMode::Clamp;
};

// A rectangle of a texture, in pixels from the bottom-left (as sprites are placed), with a pivot
// (0..1 of the rectangle), a border (left, bottom, right, top in pixels) and pixels per unit.
class Sprite : public Asset {
 public:
  Sprite(Ref<Texture> texture, Rect rect, Vector2 pivot, Vector4 border, float pixelsPerUnit);
  AssetType type() const override { return AssetType::Sprite; }
  Asset* Clone() const override;
  Texture* texture() const { return texture_.get(); }
  const Rect& rect() const { return rect_; }
  const Vector2& pivot() const { return pivot_; }
  const Vector4& border() const { return border_; }
  float pixelsPerUnit() const { return pixelsPerUnit_; }

 private:
  Ref<Texture> texture_;
  Rect rect_;
  Vector2 pivot_;
  Vector4 border_;
  float pixelsPerUnit_;
};

// Sprites by name over one texture. The atlas owns its texture and its sprites.
class SpriteAtlas : public Asset {
 public:
  SpriteAtlas() = default;
  ~SpriteAtlas() override;
  AssetType type() const override { return AssetType::SpriteAtlas; }
  Asset* Clone() const override;
  Texture* texture() const { return texture_.get(); }
  // Takes ownership.
  void SetTexture(Texture* texture);
  void AddSprite(Sprite* sprite);
  // The sprite of that name, or null.
  Sprite* GetSprite(const std::string& name) const;
  std::vector<Sprite*> sprites() const;
  int spriteCount() const { return static_cast<int>(sprites_.size()); }

 private:
  Ref<Texture> texture_;
  std::vector<Ref<Sprite>> sprites_;
};

}  // namespace engine
