#pragma once
// Wrappers that carry a list or a dictionary through JSON:
//   Serialization<T>            {"target": [T, ...]}
//   Serialization<TKey, TValue> {"keys": [TKey, ...], "values": [TValue, ...]}
// The dictionary is an OrderedDictionary: keys and values are written in its enumeration (insertion)
// order; reading builds a new dictionary from the first n pairs, n the shorter list's length, in list
// order (a repeated key throws std::invalid_argument). A missing array reads as empty; a value that is not
// an object throws std::invalid_argument, an array of the wrong kind nlohmann::json's type_error, text
// nested deeper than scripts take (engine/core/json_depth.h) std::length_error before it is parsed.
#include <algorithm>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/json_depth.h"
#include "host/net/ordered_dictionary.h"

namespace Common::Template {

template <typename... Ts>
class Serialization;

// The envelope object is one level more than the list or table scripts receive.
inline std::string_view ScriptJsonText(std::string_view text) {
  if (engine::JsonNestsDeeperThan(text, engine::kScriptJsonDepthLimit + 1))
    throw std::length_error(engine::JsonTooDeepMessage(engine::kScriptJsonDepthLimit));
  return text;
}

inline void RequireObject(const nlohmann::json& j) {
  if (!j.is_object()) throw std::invalid_argument("Serialization: the JSON value is not an object");
}

template <typename T>
class Serialization<T> {
 public:
  Serialization() = default;
  explicit Serialization(std::vector<T> list) : target(std::move(list)) {}

  std::vector<T> ToList() const { return target; }

  std::string ToJson() const { return nlohmann::json(*this).dump(); }
  static Serialization FromJson(std::string_view text) { return nlohmann::json::parse(ScriptJsonText(text)).get<Serialization>(); }

  friend void to_json(nlohmann::json& j, const Serialization& s) {
    j = nlohmann::json::object();
    j["target"] = s.target;
  }
  friend void from_json(const nlohmann::json& j, Serialization& s) {
    RequireObject(j);
    s.target.clear();
    if (auto it = j.find("target"); it != j.end()) s.target = it->template get<std::vector<T>>();
  }

  std::vector<T> target;
};

template <typename TKey, typename TValue>
class Serialization<TKey, TValue> {
 public:
  using Dictionary = OrderedDictionary<TKey, TValue>;

  Serialization() = default;
  explicit Serialization(Dictionary dictionary) : target(std::move(dictionary)) {}

  Dictionary ToDictionary() const { return target; }

  // Fills keys and values from the dictionary, in its enumeration order.
  void OnBeforeSerialize() {
    keys.clear();
    values.clear();
    keys.reserve(target.size());
    values.reserve(target.size());
    for (const auto& [k, v] : target) {
      keys.push_back(k);
      values.push_back(v);
    }
  }
  // Builds a new dictionary from the first min(keys, values) pairs.
  void OnAfterDeserialize() {
    Dictionary built;
    const size_t n = std::min(keys.size(), values.size());
    for (size_t i = 0; i < n; ++i) {
      if (built.ContainsKey(keys[i])) {
        throw std::invalid_argument("Serialization: the key at position " + std::to_string(i) + " repeats an earlier one");
      }
      built.Add(keys[i], values[i]);
    }
    target = std::move(built);
  }

  std::string ToJson() const { return nlohmann::json(*this).dump(); }
  static Serialization FromJson(std::string_view text) { return nlohmann::json::parse(ScriptJsonText(text)).get<Serialization>(); }

  friend void to_json(nlohmann::json& j, const Serialization& s) {
    nlohmann::json keys = nlohmann::json::array(), values = nlohmann::json::array();
    for (const auto& [k, v] : s.target) {
      keys.push_back(k);
      values.push_back(v);
    }
    j = nlohmann::json::object();
    j["keys"] = std::move(keys);
    j["values"] = std::move(values);
  }
  friend void from_json(const nlohmann::json& j, Serialization& s) {
    RequireObject(j);
    s.keys.clear();
    s.values.clear();
    if (auto it = j.find("keys"); it != j.end()) s.keys = it->template get<std::vector<TKey>>();
    if (auto it = j.find("values"); it != j.end()) s.values = it->template get<std::vector<TValue>>();
    s.OnAfterDeserialize();
  }

  std::vector<TKey> keys;
  std::vector<TValue> values;
  Dictionary target;
};

}  // namespace Common::Template
