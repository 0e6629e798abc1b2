// Script registration of binary saving and loading and of the JSON list and dictionary forms. Scripts
// save any Lua value (tables, strings, numbers, booleans) and read it back.
#include "engine/lua/bind.h"
#include "host/net/binary_serialize.h"
#include "host/net/serialization.h"

namespace Common::Template {

template <>
struct BinaryTypeName<nlohmann::json> {
  static std::string Get() { return "script value"; }
};

namespace {

// FormatPath from a script: the folder part and the name part as two results.
std::string FormatPath(std::string path, std::string& name) {
  BinarySerialize::FormatPath(path, name);
  return path;
}
void Serialize(std::string path, nlohmann::json value) { BinarySerialize::Serialize(path, value); }
nlohmann::json Deserialize(std::string path) { return BinarySerialize::Deserialize<nlohmann::json>(path); }

// {"target": [...]} of a list.
std::string ListToJson(nlohmann::json list) {
  if (!list.is_array() && !list.is_null()) throw std::invalid_argument("ListToJson takes a sequence");
  std::vector<nlohmann::json> items = list.is_array() ? list.get<std::vector<nlohmann::json>>() : std::vector<nlohmann::json>{};
  return Serialization<nlohmann::json>(std::move(items)).ToJson();
}
nlohmann::json ListFromJson(std::string text) { return Serialization<nlohmann::json>::FromJson(text).ToList(); }
// {"keys": [...], "values": [...]} of a table with text keys (in key order, as tables have no order).
std::string DictToJson(std::map<std::string, nlohmann::json> table) {
  Serialization<std::string, nlohmann::json>::Dictionary d;
  for (auto& [k, v] : table) d.Add(k, v);
  return Serialization<std::string, nlohmann::json>(std::move(d)).ToJson();
}
nlohmann::json DictFromJson(std::string text) {
  auto s = Serialization<std::string, nlohmann::json>::FromJson(text);
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [k, v] : s.ToDictionary()) out[k] = v;
  return out;
}

// A Serialization object as scripts build it: from a sequence, the list form (ToList); from a table with
// text keys, the dictionary form (ToDictionary, in key order, as tables have no order of their own).
struct SerializationFacade {
  bool isDictionary = false;
  std::vector<nlohmann::json> list;
  Serialization<std::string, nlohmann::json>::Dictionary dictionary;
};
std::shared_ptr<SerializationFacade> NewSerialization(nlohmann::json value) {
  auto s = std::make_shared<SerializationFacade>();
  if (value.is_object()) {
    s->isDictionary = true;
    for (auto it = value.begin(); it != value.end(); ++it) s->dictionary.Add(it.key(), it.value());
  } else if (value.is_array()) {
    s->list = value.get<std::vector<nlohmann::json>>();
  } else if (!value.is_null()) {
    throw std::invalid_argument("Serialization takes a sequence or a table with text keys");
  }
  return s;
}
nlohmann::json ToList(SerializationFacade& s) {
  if (s.isDictionary) throw std::invalid_argument("ToList: this Serialization holds a dictionary");
  return nlohmann::json(s.list);
}
nlohmann::json ToDictionary(SerializationFacade& s) {
  nlohmann::json out = nlohmann::json::object();
  if (!s.isDictionary && !s.list.empty()) throw std::invalid_argument("ToDictionary: this Serialization holds a list");
  for (const auto& [k, v] : s.dictionary) out[k] = v;
  return out;
}
std::string ToJson(SerializationFacade& s) {
  if (s.isDictionary) return Serialization<std::string, nlohmann::json>(s.dictionary).ToJson();
  return Serialization<nlohmann::json>(s.list).ToJson();
}

}  // namespace

HEARTH_REGISTER {
  using engine::lua::ClassBuilder;
  ClassBuilder<BinarySerialize>("Common.Template.BinarySerialize")
      .staticMethod<&FormatPath>("FormatPath")
      .staticMethod<&Serialize>("Serialize")
      .staticMethod<&Deserialize>("Deserialize");
  ClassBuilder<SerializationFacade>("Common.Template.Serialization")
      .constructor<&NewSerialization>()
      .method<&ToList>("ToList")
      .method<&ToDictionary>("ToDictionary")
      .method<&ToJson>("ToJson")
      .staticMethod<&ListToJson>("ListToJson")
      .staticMethod<&ListFromJson>("ListFromJson")
      .staticMethod<&DictToJson>("DictToJson")
      .staticMethod<&DictFromJson>("DictFromJson");
}

}  // namespace Common::Template
