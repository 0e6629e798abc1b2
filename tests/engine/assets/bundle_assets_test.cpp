// Assets out of a bundle: each kind decodes from its source form, refers to others in its bundle, and
// unloading deletes what was loaded. Bad source bytes give an error naming the asset.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/assets/audio_clip.h"
#include "engine/assets/bundle.h"
#include "engine/assets/crc32.h"
#include "engine/assets/catalog_fixture.h"
#include "engine/assets/material.h"
#include "engine/assets/texture.h"

namespace {

using namespace engine;

// A mono 16-bit WAV of `frames` samples at `rate`.
std::string Wav(int rate, int frames, int channels = 1) {
  // The lambdas write little-endian whatever the byte order of the machine, since they shift the
  // value and do not copy its memory.
  std::string b;
  auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>(v >> (8 * i))); };
  auto u16 = [&](uint16_t v) { b.push_back(static_cast<char>(v)); b.push_back(static_cast<char>(v >> 8)); };
  // Two bytes for each sample of each channel: 11025 frames in stereo make 44100 bytes. This size
  // appears twice in the file, alone before the samples and with 36 bytes of header added at the
  // front.
  uint32_t data = static_cast<uint32_t>(frames * channels * 2);
  b += "RIFF";
  u32(36 + data);
  b += "WAVEfmt ";
  u32(16);
  u16(1);
  u16(static_cast<uint16_t>(channels));
  u32(static_cast<uint32_t>(rate));
  u32(static_cast<uint32_t>(rate * channels * 2));
  u16(static_cast<uint16_t>(channels * 2));
  u16(16);
  b += "data";
  u32(data);
  // 16-bit samples are signed, so zero bytes are silence.
  b.append(data, '\0');
  return b;
}

// A minimal font file: a table directory with one "name" table naming family "Lantern Sans".
std::string FontWithFamily() {
  std::string family;
  // The name is stored as big-endian UTF-16, so each ASCII letter is preceded by a zero byte and
  // 12 letters take 24 bytes.
  for (char c : std::string("Lantern Sans")) family += std::string{'\0', c};
  std::string name;
  auto be16 = [](std::string& s, uint16_t v) { s.push_back(static_cast<char>(v >> 8)); s.push_back(static_cast<char>(v)); };
  // The name table's header is format 0, one record, and the offset of the strings: 6 bytes of
  // header plus one record of 12, so 18.
  be16(name, 0);
  be16(name, 1);
  be16(name, 6 + 12);
  // The one record is for the Windows platform, Unicode, US English, and name 1, the family. Its
  // length is counted in bytes, not letters, and the string begins at offset 0 of the string area.
  for (uint16_t v : std::initializer_list<uint16_t>{3, 1, 0x409, 1, static_cast<uint16_t>(family.size()), 0}) be16(name, v);
  name += family;
  std::string f;
  // The font header: version 1.0 in two halves, one table, and three search fields left at zero.
  be16(f, 1), be16(f, 0), be16(f, 1), be16(f, 0), be16(f, 0), be16(f, 0);
  f += "name";
  // The directory entry holds the checksum, offset and length, each as two 16-bit halves. The
  // table starts at 28, after 12 bytes of font header and this 16-byte entry. The checksum is left
  // at zero.
  for (uint16_t v : std::initializer_list<uint16_t>{0, 0, 0, 28, 0, static_cast<uint16_t>(name.size())}) be16(f, v);
  return f + name;
}

// Builds the bundle in memory in the order given. The caller owns the result, and the tests put it
// straight into a unique_ptr.
Bundle* Make(std::initializer_list<std::tuple<const char*, AssetType, std::string>> entries) {
  BundleWriter w;
  for (auto& [p, t, b] : entries) w.Add(p, t, b);
  std::string error;
  Bundle* b = Bundle::LoadFromMemory(w.Build(), 0, error);
  EXPECT_NE(b, nullptr) << error;
  return b;
}

TEST(BundleAssets, EveryKindDecodesFromItsSourceForm) {
  // The atlas, the single sprite and the material all refer to a.png by its path, which tests
  // references within the bundle as well as decoding.
  std::unique_ptr<Bundle> b(Make({
      {"Assets/a.png", AssetType::Texture, hearth::test::TinyPng()},
      {"Assets/a.spriteatlas", AssetType::SpriteAtlas,
       R"({"texture":"Assets/a.png","pixelsPerUnit":50,"sprites":[{"name":"left","rect":[0,0,1,2],"border":[1,0,0,0]},{"name":"right","rect":[1,0,1,2],"pivot":[0,1]}]})"},
      {"Assets/one.sprite", AssetType::Sprite, R"({"texture":"Assets/a.png","rect":[0,1,2,1]})"},
      {"Assets/m.mat", AssetType::Material,
       R"({"shader":"UI/Text","floats":{"_W":0.5},"colors":{"_C":[1,0,0]},"vectors":{"_V":[1,2,3,4]},"textures":{"_Main":"Assets/a.png"},"keywords":["K1"]})"},
      {"Assets/tap.wav", AssetType::AudioClip, Wav(22050, 11025, 2)},
      {"Assets/f.ttf", AssetType::Font, FontWithFamily()},
      {"Assets/d.json", AssetType::Data, R"({"pets":[1,2]})"},
  }));
  auto* atlas = dynamic_cast<SpriteAtlas*>(b->LoadAsset("Assets/a.spriteatlas", ResultType::SpriteAtlas));
  ASSERT_NE(atlas, nullptr);
  ASSERT_EQ(atlas->spriteCount(), 2);
  Sprite* right = atlas->GetSprite("right");
  ASSERT_NE(right, nullptr);
  EXPECT_EQ(right->rect().x, 1);
  EXPECT_EQ(right->pivot(), Vector2(0, 1));
  // The pixels per unit are written once on the atlas and passed on to its sprites.
  EXPECT_EQ(right->pixelsPerUnit(), 50);
  EXPECT_EQ(atlas->GetSprite("left")->border(), Vector4(1, 0, 0, 0));
  EXPECT_EQ(atlas->GetSprite("none"), nullptr);
  EXPECT_EQ(right->texture(), atlas->texture());

  auto* sprite = dynamic_cast<Sprite*>(b->LoadAsset("Assets/one.sprite", ResultType::Sprite));
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->texture(), b->LoadAsset("Assets/a.png", ResultType::Texture));  // the bundle's own texture
  EXPECT_EQ(sprite->rect().height, 1);

  // A texture asked for as a sprite gives one covering the whole image, here 2 wide. Asking again
  // returns the same object.
  auto* whole = dynamic_cast<Sprite*>(b->LoadAsset("Assets/a.png", ResultType::Sprite));
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(whole->rect().width, 2);
  EXPECT_EQ(whole, b->LoadAsset("Assets/a.png", ResultType::Sprite));

  auto* m = dynamic_cast<Material*>(b->LoadAsset("Assets/m.mat", ResultType::Material));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->shader(), "UI/Text");
  EXPECT_FLOAT_EQ(m->GetFloat("_W"), 0.5f);
  // A colour with three numbers gets an alpha of 1.
  EXPECT_TRUE(m->GetColor("_C").Equals(Color(1, 0, 0, 1)));
  EXPECT_EQ(m->GetVector("_V"), Vector4(1, 2, 3, 4));
  EXPECT_NE(m->GetTexture("_Main"), nullptr);
  EXPECT_TRUE(m->IsKeywordEnabled("K1"));

  auto* clip = dynamic_cast<AudioClip*>(b->LoadAsset("Assets/tap.wav", ResultType::AudioClip));
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->channels(), 2);
  EXPECT_EQ(clip->frequency(), 22050);
  // 11025 frames at 22050 a second last half a second. The channel count does not enter into it.
  EXPECT_FLOAT_EQ(clip->length(), 0.5f);

  auto* font = dynamic_cast<Font*>(b->LoadAsset("Assets/f.ttf", ResultType::Font));
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->family(), "Lantern Sans");

  auto* data = dynamic_cast<DataAsset*>(b->LoadAsset("Assets/d.json", ResultType::Data));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->data()["pets"][1], 2);
}

TEST(BundleAssets, TexturesRoundTripThroughPng) {
  std::vector<uint8_t> px(3 * 2 * 4);
  // The 24 bytes are all different and the largest is 23 x 11 = 253, so nothing wraps, and a
  // swapped channel or row would show. Alpha varies too, so colours must come back without being
  // multiplied by it.
  for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(i * 11);
  Texture t(3, 2, px);
  std::string error;
  std::unique_ptr<Texture> back(Texture::DecodePng(t.EncodePng(), error));
  ASSERT_NE(back, nullptr) << error;
  EXPECT_EQ(back->width(), 3);
  EXPECT_EQ(back->pixels(), px);
  // The signature is right and only the rest is broken, so this gets past a check of the first
  // bytes and fails in the decoding itself.
  EXPECT_EQ(Texture::DecodePng("\x89PNG\r\n\x1a\nbroken", error), nullptr);
  EXPECT_NE(error.find("PNG"), std::string::npos);
}

// A real PNG whose header is rewritten to claim width x height (its checksum fixed, so libpng reads it).
std::string PngClaiming(const std::string& png, uint32_t width, uint32_t height) {
  std::string out = png;
  // Width and height are big-endian and begin at byte 16, after the 8-byte signature and the
  // 4-byte length and 4-byte type of the header chunk.
  for (int k = 0; k < 4; ++k) {
    out[16 + k] = static_cast<char>(width >> (24 - 8 * k));
    out[20 + k] = static_cast<char>(height >> (24 - 8 * k));
  }
  // A chunk's checksum covers its type and data but not its length: 4 + 13 = 17 bytes from offset
  // 12. It is stored right behind them, at byte 29.
  const uint32_t crc = Crc32(std::string_view(out).substr(12, 17));
  for (int k = 0; k < 4; ++k) out[29 + k] = static_cast<char>(crc >> (24 - 8 * k));
  return out;
}

// Sizes a header claims are checked before the pixels are allocated: a side past the limit, or image
// data far too small for the claim, is refused; the most compressible real image still decodes.
TEST(BundleAssets, PngSizesAreCheckedAgainstTheLimitAndTheData) {
  // All claims are made on a one-pixel image, whose few bytes of data cannot fill even the modest
  // 2048x2.
  const std::string tiny = Texture(1, 1, {1, 2, 3, 4}).EncodePng();
  struct Case {
    uint32_t width, height;
    const char* says;
  } cases[] = {
      {16384, 16384, "PNG image size 16384x16384 is out of range (at most 8192 on a side)"},
      {8193, 1, "PNG image size 8193x1 is out of range"},
      {8192, 8192, "PNG image claims 8192x8192 but holds only"},
      {2048, 2, "PNG image claims 2048x2 but holds only"},
  };
  for (const auto& c : cases) {
    const std::string png = PngClaiming(tiny, c.width, c.height);
    std::string error;
    EXPECT_EQ(Texture::DecodePng(png, error), nullptr) << c.width << "x" << c.height;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.width << "x" << c.height << ": " << error;
  }
  // One colour compresses close to deflate's best ratio, and still passes the data check.
  Texture flat(2048, 2048, std::vector<uint8_t>(size_t{2048} * 2048 * 4, 0));
  const std::string flatPng = flat.EncodePng();
  std::string error;
  std::unique_ptr<Texture> back(Texture::DecodePng(flatPng, error));
  ASSERT_NE(back, nullptr) << error << " (" << flatPng.size() << " bytes)";
  EXPECT_EQ(back->width(), 2048);
  EXPECT_EQ(back->pixels(), flat.pixels());
}

TEST(BundleAssets, BadSourcesAndWrongTypesGiveAnErrorNamingTheAsset) {
  std::unique_ptr<Bundle> b(Make({
      {"Assets/bad.png", AssetType::Texture, "not a png"},
      {"Assets/bad.json", AssetType::Data, "{"},
      {"Assets/bad.wav", AssetType::AudioClip, "RIFFnope"},
      {"Assets/outside.sprite", AssetType::Sprite, R"({"texture":"Assets/ok.png","rect":[1,1,5,5]})"},
      {"Assets/nosuch.sprite", AssetType::Sprite, R"({"texture":"Assets/none.png"})"},
      {"Assets/self.scene", AssetType::Scene, R"({"roots":["Assets/self.scene"]})"},
      {"Assets/ok.png", AssetType::Texture, hearth::test::TinyPng()},
      {"Assets/t.txt", AssetType::Text, "text"},
      // Asset JSON is copied as it loads (a scene copies its roots): deep text is refused unparsed.
      {"Assets/deep.json", AssetType::Data, std::string(513, '[') + std::string(513, ']')},
      {"Assets/deep.scene", AssetType::Scene,
       R"({"roots":[{"name":"a","fields":)" + std::string(1000000, '[') + std::string(1000000, ']') + "}]}"},
  }));
  // Most cases ask for Any, so the request's type cannot be what fails and the error comes from
  // the source itself. The text asset is sound and fails only because a texture is asked for.
  struct Case {
    const char* path;
    ResultType type;
    const char* says;
  } cases[] = {
      {"Assets/bad.png", ResultType::Any, "not a PNG"},
      {"Assets/bad.json", ResultType::Any, "not JSON"},
      {"Assets/bad.wav", ResultType::Any, "not an audio file"},
      {"Assets/outside.sprite", ResultType::Any, "outside its texture"},
      {"Assets/nosuch.sprite", ResultType::Any, "no asset Assets/none.png"},
      {"Assets/self.scene", ResultType::Any, "is a Scene, not a Template"},
      {"Assets/t.txt", ResultType::Texture, "is a Text, not a Texture"},
      {"Assets/missing.txt", ResultType::Any, "has no asset"},
      {"Assets/deep.json", ResultType::Any, "JSON nested deeper than 512 levels"},
      {"Assets/deep.scene", ResultType::Any, "JSON nested deeper than 512 levels"},
  };
  for (auto& c : cases) {
    // A fresh string for each case, so a message left by the one before cannot pass for this
    // one's.
    std::string error;
    EXPECT_EQ(b->LoadAsset(c.path, c.type, error), nullptr) << c.path;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.path << ": " << error;
  }
  EXPECT_EQ(b->loadedCount(), 1u);  // only ok.png, the sprite's texture, was loaded
}

TEST(BundleAssets, UnloadingDeletesLoadedAssetsUnlessKept) {
  std::unique_ptr<Bundle> b(Make({{"Assets/a.txt", AssetType::Text, "a"}, {"Assets/b.txt", AssetType::Text, "b"}}));
  // The Ref turns false when the asset is deleted, which makes the deletion visible without
  // touching freed memory.
  Ref<Asset> a(b->LoadAsset("Assets/a.txt"));
  ASSERT_TRUE(a);
  EXPECT_EQ(a.get(), b->LoadAsset("Assets/a.txt"));  // once
  b->Unload(true);
  EXPECT_FALSE(a);
  // b.txt was never loaded before the unload, so this shows that an unloaded bundle also loads
  // nothing new.
  EXPECT_EQ(b->LoadAsset("Assets/b.txt"), nullptr);

  std::unique_ptr<Bundle> c(Make({{"Assets/a.txt", AssetType::Text, "a"}}));
  Asset* kept = c->LoadAsset("Assets/a.txt");
  // With false the bundle gives up its loaded assets and does not delete them. This must come
  // before the bundle is destroyed, and from here on the test has to delete the asset itself.
  c->Unload(false);
  c.reset();
  EXPECT_EQ(static_cast<TextAsset*>(kept)->text(), "a");  // still alive, owned by nobody
  delete kept;
}

TEST(BundleAssets, TextFromAFileStaysReadableAfterItsBundleIsGone) {
  hearth::test::TempDir dir;
  BundleWriter w;
  w.Add("Assets/a.txt", AssetType::Text, "mapped text");
  const std::string path = (dir.path() / "t.bundle").string();
  // Write returns the checksum of the file, which the load then compares with what it reads.
  const uint32_t crc = w.Write(path);
  std::string error;
  std::unique_ptr<Bundle> b(Bundle::LoadFromFile(path, crc, error));
  ASSERT_TRUE(b) << error;
  Asset* kept = b->LoadAsset("Assets/a.txt");
  ASSERT_TRUE(kept);
  // Cloned while the bundle is still open, so the copy too must keep its text readable by itself.
  std::unique_ptr<Asset> copy(kept->Clone());
  b->Unload(false);
  b.reset();
  std::filesystem::remove(path);
  EXPECT_EQ(static_cast<TextAsset*>(kept)->text(), "mapped text");
  // The original is deleted before the copy is read, which shows that the copy does not depend on
  // it.
  delete kept;
  EXPECT_EQ(static_cast<TextAsset*>(copy.get())->text(), "mapped text");
}

// Large enough to be checked on several threads before decoding.
TEST(BundleAssets, LoadingEveryAssetOfALargeBundleSkipsOnlyTheDamagedEntry) {
  hearth::test::TempDir dir;
  // 8 MiB for each entry, 24 MiB in all.
  constexpr size_t kPart = 8u << 20;
  BundleWriter w;
  for (char c : {'a', 'b', 'c'}) w.Add(std::string("Assets/") + c + ".txt", AssetType::Text, std::string(kPart, c));
  std::string bytes = w.Build();
  // Counted from the end: one part back is the start of c.txt, and half a part more is the middle
  // of b.txt. The margin of 4 MiB on each side keeps the hit inside b.txt. One flipped bit is
  // enough for a checksum to notice.
  bytes[bytes.size() - kPart - kPart / 2] ^= 1;  // inside b.txt
  const std::string path = (dir.path() / "big.bundle").string();
  hearth::test::WriteFile(path, bytes);
  std::string error;
  // The checksum of the whole file is given as 0, and the damaged file still opens. The damage is
  // found entry by entry.
  std::unique_ptr<Bundle> b(Bundle::LoadFromFile(path, 0, error));
  ASSERT_TRUE(b) << error;
  std::vector<Asset*> all = b->LoadAllAssets();
  // The damaged entry is left out of the list, with no null in its place, and the others keep
  // their order.
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]->path(), "Assets/a.txt");
  EXPECT_EQ(all[1]->path(), "Assets/c.txt");
  EXPECT_EQ(static_cast<TextAsset*>(all[1])->text(), std::string(kPart, 'c'));
  // Asked for by itself, the damaged asset gives the reason that loading everything passed over.
  EXPECT_EQ(b->LoadAsset("Assets/b.txt", ResultType::Any, error), nullptr);
  EXPECT_NE(error.find("CRC mismatch"), std::string::npos) << error;
}

}  // namespace
