#pragma once
// The analytics wrapper: starts the engine's analytics client and passes events and properties to it.
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/core/component.h"

namespace Game::SDK {

// The provider the analytics client asks for extra properties at each event.
class DynamicProperty {
 public:
  explicit DynamicProperty(nlohmann::json p) : properties(std::move(p)) {}
  nlohmann::json properties;
  void Set(nlohmann::json p) { properties = std::move(p); }
  const nlohmann::json& GetDynamicSuperProperties() const { return properties; }
};

class ShuShu : public engine::Behaviour {
 public:
  static inline std::shared_ptr<DynamicProperty> s_dynamicProperty;

  static void Init();
  static void SendEvent(const std::string& key, const std::optional<std::string>& args);
  static void SetProperties(const std::string& name, const std::optional<std::string>& json);
  static void LoginWithoutEvent(const std::string& id);
  static std::shared_ptr<DynamicProperty> GetDynamicProperty(nlohmann::json properties);
};

}  // namespace Game::SDK
