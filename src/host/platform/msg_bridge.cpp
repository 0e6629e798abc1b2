/*
 * Builds a JSON object through chained calls and turns JSON text back into an object. Start with
 * Builder, since each step returns shared_from_this, which needs a shared_ptr owner.
 */
#include "host/platform/msg_bridge.h"

#include <stdexcept>

namespace Game::Plat {

std::shared_ptr<MsgBridge> MsgBridge::Builder() { return std::make_shared<MsgBridge>(); }

// Null is skipped before the duplicate test, so a null value for an existing key doesn't throw.
std::shared_ptr<MsgBridge> MsgBridge::Add(const std::string& key, const nlohmann::json& value) {
  if (value.is_null()) return shared_from_this();
  if (dic.contains(key)) throw std::invalid_argument("MsgBridge.Add: an item with the key '" + key + "' has already been added");
  dic[key] = value;
  return shared_from_this();
}

std::shared_ptr<MsgBridge> MsgBridge::Del(const std::string& key) {
  dic.erase(key);
  return shared_from_this();
}

// Sets or overwrites without a duplicate test; null leaves the old value.
std::shared_ptr<MsgBridge> MsgBridge::Mod(const std::string& key, const nlohmann::json& value) {
  if (!value.is_null()) dic[key] = value;
  return shared_from_this();
}

// Compact output; invalid UTF-8 is replaced instead of throwing.
std::string MsgBridge::Json() const { return dic.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }

std::optional<nlohmann::json> MsgBridge::Dic(const std::optional<std::string>& args) {
  if (!args) return std::nullopt;
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(*args);
  } catch (const nlohmann::json::parse_error& e) {
    throw std::invalid_argument(std::string("MsgBridge.Dic: not JSON: ") + e.what());
  }
  if (!j.is_object()) throw std::invalid_argument("MsgBridge.Dic: not a JSON object: " + args->substr(0, 80));
  return j;
}

}  // namespace Game::Plat
