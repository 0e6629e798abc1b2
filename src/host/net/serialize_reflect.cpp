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

struct SerializationFacade {};

}  // namespace

HEARTH_REGISTER {
  using engine::lua::ClassBuilder;
  ClassBuilder<BinarySerialize>("Common.Template.BinarySerialize")
      .staticMethod<&FormatPath>("FormatPath")
      .staticMethod<&Serialize>("Serialize")
      .staticMethod<&Deserialize>("Deserialize");
  ClassBuilder<SerializationFacade>("Common.Template.Serialization")
      .staticMethod<&ListToJson>("ListToJson")
      .staticMethod<&ListFromJson>("ListFromJson")
      .staticMethod<&DictToJson>("DictToJson")
      .staticMethod<&DictFromJson>("DictFromJson");
}

}  // namespace Common::Template
