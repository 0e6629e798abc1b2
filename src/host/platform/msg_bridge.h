#pragma once
// A small JSON dictionary builder and parser for native and analytics arguments.
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace Game::Plat {

class MsgBridge : public std::enable_shared_from_this<MsgBridge> {
 public:
  nlohmann::json dic = nlohmann::json::object();

  static std::shared_ptr<MsgBridge> Builder();
  // Adds the pair unless `value` is null; a key that is present already is an error.
  std::shared_ptr<MsgBridge> Add(const std::string& key, const nlohmann::json& value);
  std::shared_ptr<MsgBridge> Del(const std::string& key);
  // Sets or replaces the key's value unless `value` is null.
  std::shared_ptr<MsgBridge> Mod(const std::string& key, const nlohmann::json& value);
  // Compact JSON object text.
  std::string Json() const;
  nlohmann::json& Dec() { return dic; }
  // JSON object text to a dictionary; no text gives none; text that is not a JSON object is an error.
  static std::optional<nlohmann::json> Dic(const std::optional<std::string>& args);
};

}  // namespace Game::Plat
