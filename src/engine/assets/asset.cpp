/*
 * Clones the simple asset types and builds them from entry bytes. DecodeAsset runs the decoder
 * held in a type's registration, which returns a new asset, or null with the reason in `error`.
 * Text bytes are shared through an owner pointer, while fonts, data, templates and scenes hold
 * their own copies. Only scene decoding reaches other assets, through the `load` callback.
 */
#include "engine/assets/asset.h"

#include "engine/assets/asset_types.h"

namespace engine {
namespace {
// The constructors take only the content, so a Clone that skipped this step would lose the path
// and name.
template <typename T>
Asset* CopyWithPath(const T& from, T* to) {
  to->SetPath(from.path());
  to->SetName(from.name());
  return to;
}
}  // namespace

// The string moves to shared heap storage before the view is taken, so clones keep valid bytes
// after this asset is deleted. `bytes_` is set first because `held` is null once moved.
TextAsset::TextAsset(std::string bytes) {
  auto held = std::make_shared<const std::string>(std::move(bytes));
  bytes_ = *held;
  owner_ = std::move(held);
}

Asset* TextAsset::Clone() const { return CopyWithPath(*this, new TextAsset(owner_, bytes_)); }
Asset* DataAsset::Clone() const { return CopyWithPath(*this, new DataAsset(data_)); }
Asset* Font::Clone() const { return CopyWithPath(*this, new Font(bytes_, family_)); }
Asset* TemplateAsset::Clone() const { return CopyWithPath(*this, new TemplateAsset(template_)); }
Asset* SceneAsset::Clone() const { return CopyWithPath(*this, new SceneAsset(sceneName_, roots_)); }

namespace {

// Big-endian: bytes 01 02 give 258. The uint8_t casts stop bytes from 0x80 up sign-extending where
// char is signed. Nothing is bounds-checked here, so callers test the size first.
uint16_t U16(const std::string& b, size_t at) {
  return static_cast<uint16_t>((static_cast<uint8_t>(b[at]) << 8) | static_cast<uint8_t>(b[at + 1]));
}
uint32_t U32(const std::string& b, size_t at) { return (static_cast<uint32_t>(U16(b, at)) << 16) | U16(b, at + 2); }

}  // namespace

// Walks the table directory, 16-byte records after a 12-byte header, to the "name" table and looks
// there for name id 1, the family. Offsets come from the file, so each is checked against the size
// before it is used.
std::string FontFamilyName(const std::string& b) {
  if (b.size() < 12) return {};
  uint16_t tables = U16(b, 4);
  for (size_t i = 0; i < tables; ++i) {
    size_t rec = 12 + i * 16;
    if (rec + 16 > b.size()) return {};
    if (b.compare(rec, 4, "name") != 0) continue;
    size_t off = U32(b, rec + 8);
    if (off + 6 > b.size()) return {};
    uint16_t count = U16(b, off + 2);
    // Record offsets count from this string area: a table at 300 with string offset 78 and a
    // record offset of 10 puts the text at 388.
    size_t strings = off + U16(b, off + 4);
    std::string fallback;
    for (size_t n = 0; n < count; ++n) {
      size_t r = off + 6 + n * 12;
      if (r + 12 > b.size()) break;
      uint16_t platform = U16(b, r), nameId = U16(b, r + 6), len = U16(b, r + 8), at = U16(b, r + 10);
      if (nameId != 1 || strings + at + len > b.size()) continue;
      std::string raw = b.substr(strings + at, len);
      if (platform == 3 || platform == 0) {  // UTF-16BE; family names are plain text, keep ASCII
        std::string out;
        // Bytes 00 41 00 62 give "Ab"; a unit with a nonzero high byte is dropped. If nothing
        // remains, the scan goes on to later records.
        for (size_t k = 0; k + 1 < raw.size(); k += 2)
          if (raw[k] == 0 && raw[k + 1] != 0) out.push_back(raw[k + 1]);
        if (!out.empty()) return out;
      } else if (fallback.empty()) {
        fallback = raw;
      }
    }
    return fallback;
  }
  return {};
}

// The source forms (docs/content-source.md) and the registrations of the types declared here.
namespace {

using nlohmann::json;

// Without an owner the bytes last only through the call, so they are copied into a string the
// asset keeps.
std::unique_ptr<Asset> DecodeText(const AssetSource& src, std::string&) {
  const EntryBytes& e = src.entry;
  return e.owner ? std::make_unique<TextAsset>(e.owner, e.bytes) : std::make_unique<TextAsset>(std::string(e.bytes));
}

std::unique_ptr<Asset> DecodeData(const AssetSource& src, std::string& error) {
  std::optional<json> j = decode::Json(src.entry.bytes, error);
  if (!j) return nullptr;
  return std::make_unique<DataAsset>(std::move(*j));
}

std::unique_ptr<Asset> DecodeFont(const AssetSource& src, std::string& error) {
  std::string copy(src.entry.bytes);
  if (copy.size() < 12) {
    error = "not a font file";
    return nullptr;
  }
  // Read before `copy` is moved into the font below.
  std::string family = FontFamilyName(copy);
  return std::make_unique<Font>(std::move(copy), family.empty() ? decode::Stem(src.path) : family);
}

std::unique_ptr<Asset> DecodeTemplate(const AssetSource& src, std::string& error) {
  std::optional<json> j = decode::Json(src.entry.bytes, error);
  if (!j) return nullptr;
  if (!j->is_object()) {
    error = "an object template is a JSON object";
    return nullptr;
  }
  return std::make_unique<TemplateAsset>(std::move(*j));
}

std::unique_ptr<Asset> DecodeScene(const AssetSource& src, std::string& error) {
  std::optional<json> parsed = decode::Json(src.entry.bytes, error);
  if (!parsed) return nullptr;
  const json& j = *parsed;
  if (!j.is_object() || !j.contains("roots") || !j["roots"].is_array()) {
    error = "a scene needs a \"roots\" list";
    return nullptr;
  }
  std::vector<json> roots;
  for (auto& r : j["roots"]) {
    if (r.is_string()) {
      // The template's JSON is copied into the scene, so the scene does not need the template
      // asset afterwards. One root that fails to load fails the whole scene.
      auto* t = dynamic_cast<TemplateAsset*>(src.load(r.get<std::string>(), ResultType::Template, error));
      if (!t) return nullptr;
      roots.push_back(t->json());
    } else if (r.is_object()) {
      roots.push_back(r);
    } else {
      error = "scene roots are template paths or templates";
      return nullptr;
    }
  }
  std::string name = j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : decode::Stem(src.path);
  return std::make_unique<SceneAsset>(std::move(name), std::move(roots));
}

// `number` must equal what the asset's type() returns, or DecodeAsset rejects the decoder's
// result.
const AssetTypeRegistration kText{{
    .number = AssetType::Text,
    .name = "Text",
    .endings = {"txt", "bytes", "csv"},
    .decode = DecodeText,
    .cppType = typeid(TextAsset),
    .scriptClass = "Engine.TextAsset",
}};

const AssetTypeRegistration kTemplate{{
    .number = AssetType::Template,
    .name = "Template",
    .endings = {"prefab"},
    .decode = DecodeTemplate,
    .cppType = typeid(TemplateAsset),
    .scriptClass = "Engine.TemplateAsset",
}};

const AssetTypeRegistration kData{{
    .number = AssetType::Data,
    .name = "Data",
    .endings = {"json", "asset", "dtree"},
    .decode = DecodeData,
    .cppType = typeid(DataAsset),
    .scriptClass = "Engine.DataAsset",
}};

const AssetTypeRegistration kFont{{
    .number = AssetType::Font,
    .name = "Font",
    .endings = {"ttf", "otf"},
    .decode = DecodeFont,
    .cppType = typeid(Font),
    .scriptClass = "Engine.Font",
}};

// Scenes are loaded by the scene provider, which instantiates their roots.
const AssetTypeRegistration kScene{{
    .number = AssetType::Scene,
    .name = "Scene",
    .endings = {"scene"},
    .decode = DecodeScene,
    .cppType = typeid(SceneAsset),
    .scriptClass = "Engine.SceneAsset",
    .provider = providers::kScene,
}};

}  // namespace

}  // namespace engine
