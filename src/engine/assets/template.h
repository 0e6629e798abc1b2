#pragma once
// Object templates: a scene object tree described in JSON (see docs/template-format.md), built with
// the component classes and fields of the reflection registry. Copies of trees are made by
// engine/core/object_clone.h.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace engine {

class SceneObject;
class Transform;

class Template {
 public:
  // Levels of a template tree, its root counting as the first; a deeper one is refused.
  static constexpr int kDepthLimit = 128;
  // Builds the tree under parent (null: the active scene's root). On a malformed template nothing is
  // left behind and the error says where (a path such as template.children[0].components[1]).
  static SceneObject* Instantiate(const nlohmann::json& tpl, Transform* parent, std::string& error);
};

// Built-in resources: the package's Resources/ folder. A template is Resources/<path>.json.
class Resources {
 public:
  static std::optional<nlohmann::json> LoadTemplate(const std::string& path, std::string& error);
  static std::optional<std::string> LoadText(const std::string& path);
};

}  // namespace engine
