#include "engine/assets/template.h"

#include "engine/assets/package.h"
#include "engine/core/json_number.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/math/math_json.h"
#include "engine/core/object_clone.h"
#include "engine/core/reflect.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace engine {
namespace {

struct BuildError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

void SetFields(Object* target, const reflect::ClassInfo* cls, const nlohmann::json& fields, const std::string& where) {
  if (!fields.is_object()) throw BuildError(where + ": \"fields\" must be an object");
  for (auto it = fields.begin(); it != fields.end(); ++it) {
    const reflect::ClassInfo* owner = nullptr;
    const reflect::Field* f = cls->FindField(it.key(), &owner);
    if (!f || !f->setFromJson) throw BuildError(where + ": " + cls->fullName + " has no field \"" + it.key() + "\"");
    void* self = cls->FieldsOf(target, owner);
    if (!self) throw BuildError(where + ": " + cls->fullName + " cannot reach its fields");
    try {
      f->setFromJson(self, it.value());
    } catch (const std::exception& e) {
      throw BuildError(where + ": field \"" + it.key() + "\": " + e.what());
    }
  }
}

void ApplyTransform(SceneObject* o, const nlohmann::json& t, const std::string& where) {
  if (!t.is_object()) throw BuildError(where + ": \"transform\" must be an object");
  std::string kind = t.value("kind", "Transform");
  if (!UseTransformKind(o, kind)) throw BuildError(where + ": unknown transform kind \"" + kind + "\"");
  nlohmann::json fields = t;
  fields.erase("kind");
  const reflect::ClassInfo* cls = o->transform()->GetClass();
  if (!cls) throw BuildError(where + ": transform class is not registered");
  SetFields(o->transform(), cls, fields, where + ".transform");
}

SceneObject* Build(const nlohmann::json& tpl, Transform* parent, const std::string& where) {
  if (!tpl.is_object()) throw BuildError(where + ": a template node must be an object");
  SceneObject* o = SceneObject::Create(tpl.value("name", "New Scene Object"));
  try {
    // Inactive while building, so hooks see a complete tree.
    o->SetActive(false);
    if (parent) o->transform()->SetParent(parent, false);
    if (tpl.contains("tag")) o->SetTag(tpl["tag"].get<std::string>());
    if (tpl.contains("layer")) {
      const auto& layer = tpl["layer"];
      if (layer.is_string()) {
        int n = Layers::NameToLayer(layer.get<std::string>());
        if (n < 0) throw BuildError(where + ": no layer is named \"" + layer.get<std::string>() + "\"");
        o->SetLayer(n);
      } else {
        const int n = JsonNumberOrThrow<int>(layer);
        if (n < 0 || n > 31) throw BuildError(where + ": \"layer\" must be from 0 to 31");
        o->SetLayer(n);
      }
    }
    if (tpl.contains("transform")) ApplyTransform(o, tpl["transform"], where);
    if (tpl.contains("components")) {
      const auto& list = tpl["components"];
      if (!list.is_array()) throw BuildError(where + ": \"components\" must be an array");
      for (size_t i = 0; i < list.size(); ++i) {
        const auto& c = list[i];
        std::string cw = where + ".components[" + std::to_string(i) + "]";
        if (!c.is_object() || !c.contains("type")) throw BuildError(cw + ": needs a \"type\"");
        std::string type = c["type"].get<std::string>();
        const reflect::ClassInfo* cls = reflect::Registry::Instance().Find(type);
        if (!cls || !cls->addComponent) throw BuildError(cw + ": unknown component type \"" + type + "\"");
        Component* comp = cls->addComponent(o);
        if (c.contains("fields")) SetFields(comp, cls, c["fields"], cw);
      }
    }
    if (tpl.contains("children")) {
      const auto& list = tpl["children"];
      if (!list.is_array()) throw BuildError(where + ": \"children\" must be an array");
      for (size_t i = 0; i < list.size(); ++i)
        Build(list[i], o->transform(), where + ".children[" + std::to_string(i) + "]");
    }
    o->SetActive(tpl.value("active", true));
  } catch (const nlohmann::json::exception& e) {
    Object::DestroyImmediate(o);
    throw BuildError(where + ": " + e.what());
  } catch (...) {
    Object::DestroyImmediate(o);
    throw;
  }
  return o;
}

}  // namespace

SceneObject* Template::Instantiate(const nlohmann::json& tpl, Transform* parent, std::string* error) {
  try {
    return Build(tpl, parent, "template");
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return nullptr;
  }
}

std::optional<nlohmann::json> Resources::LoadTemplate(const std::string& path, std::string* error) {
  auto text = Package::ReadAll("Resources/" + path + ".json");
  if (!text) {
    if (error) *error = "no built-in template Resources/" + path + ".json";
    return std::nullopt;
  }
  auto j = nlohmann::json::parse(*text, nullptr, false);
  if (j.is_discarded()) {
    if (error) *error = "Resources/" + path + ".json is not valid JSON";
    return std::nullopt;
  }
  return j;
}

std::optional<std::string> Resources::LoadText(const std::string& path) { return Package::ReadAll("Resources/" + path); }

}  // namespace engine
