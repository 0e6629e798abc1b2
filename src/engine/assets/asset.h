#pragma once
// Assets: engine objects made from the bytes of a bundle entry (or a file). They are plain engine
// objects: whoever loaded one owns it (a loaded bundle owns what it loaded) and deletes it through
// its Ref, so an asset a script destroyed is never deleted twice.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/asset_type.h"
#include "engine/core/object.h"

namespace engine {

class Asset : public Object {
 public:
  virtual AssetType type() const = 0;
  // The bundle path it was loaded from ("Assets/..."), empty for made ones.
  const std::string& path() const { return path_; }
  void SetPath(std::string path) { path_ = std::move(path); }
  // A new, independent copy owned by nobody (destroy it with Object::Destroy).
  virtual Asset* Clone() const = 0;

 private:
  std::string path_;
};

class TextAsset : public Asset {
 public:
  explicit TextAsset(std::string bytes = {});
  // Bytes that live in `owner` (a bundle's mapped file), shared instead of copied.
  TextAsset(std::shared_ptr<const void> owner, std::string_view bytes) : owner_(std::move(owner)), bytes_(bytes) {}
  AssetType type() const override { return AssetType::Text; }
  // A copy sharing the same (immutable) bytes.
  Asset* Clone() const override;
  // The same bytes: text as UTF-8, bytes as they are.
  std::string_view text() const { return bytes_; }
  std::string_view bytes() const { return bytes_; }

 private:
  std::shared_ptr<const void> owner_;  // keeps bytes_ alive
  std::string_view bytes_;
};

class DataAsset : public Asset {
 public:
  explicit DataAsset(nlohmann::json data = {}) : data_(std::move(data)) {}
  AssetType type() const override { return AssetType::Data; }
  Asset* Clone() const override;
  const nlohmann::json& data() const { return data_; }

 private:
  nlohmann::json data_;
};

class Font : public Asset {
 public:
  Font(std::string bytes, std::string family) : bytes_(std::move(bytes)), family_(std::move(family)) {}
  AssetType type() const override { return AssetType::Font; }
  Asset* Clone() const override;
  const std::string& bytes() const { return bytes_; }
  // From the font's name table; the file name without extension when it has none.
  const std::string& family() const { return family_; }

 private:
  std::string bytes_;
  std::string family_;
};

// The family name from a TrueType/OpenType name table; empty when there is none.
std::string FontFamilyName(const std::string& fontBytes);

// An object template (docs/template-format.md) loaded as an asset; instantiating builds a scene object.
class TemplateAsset : public Asset {
 public:
  explicit TemplateAsset(nlohmann::json tpl) : template_(std::move(tpl)) {}
  AssetType type() const override { return AssetType::Template; }
  Asset* Clone() const override;
  const nlohmann::json& json() const { return template_; }

 private:
  nlohmann::json template_;
};

// A scene: its name and its root templates, in order.
class SceneAsset : public Asset {
 public:
  SceneAsset(std::string sceneName, std::vector<nlohmann::json> roots)
      : sceneName_(std::move(sceneName)), roots_(std::move(roots)) {}
  AssetType type() const override { return AssetType::Scene; }
  Asset* Clone() const override;
  const std::string& sceneName() const { return sceneName_; }
  const std::vector<nlohmann::json>& roots() const { return roots_; }

 private:
  std::string sceneName_;
  std::vector<nlohmann::json> roots_;
};

// Deletes an asset held through a Ref, unless a script destroyed it already.
template <typename T>
void DeleteAsset(Ref<T>& ref) {
  if (T* p = ref.get()) delete p;
  ref = nullptr;
}

}  // namespace engine
