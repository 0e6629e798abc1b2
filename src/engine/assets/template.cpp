/*
 * Builds a scene object tree from JSON by recursion: Build makes one object, applies its tag,
 * layer, transform and components, then calls itself for each child. Errors travel as exceptions
 * that carry the path of the failing node. Each Build frame destroys its own object on the way
 * out, and Instantiate turns the exception into an error text and a null result. Resources reads
 * packaged text and parses it into the JSON form that Instantiate takes.
 */
#include "engine/assets/template.h"

#include "engine/assets/package.h"
#include "engine/core/json_depth.h"
#include "engine/core/json_number.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/math/math_json.h"
#include "engine/core/object_clone.h"
#include "engine/core/reflect.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

#include <string>
#include <vector>

namespace engine {
namespace {

// A type apart from the JSON library's exceptions, so an error that already has its path passes
// through the outer Build frames without gaining a second one.
struct BuildError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Where a node sits in the template, as a chain through the builder's frames: its text
// ("template.children[0].components[1]") is written only for an error.
struct Where {
  // Points into a calling frame, so a Where must not be kept after the call it was made for.
  const Where* up = nullptr;
  const char* list = nullptr;  // "children" or "components"; none for the root
  size_t index = 0;
  const char* part = nullptr;  // a named part of the node, such as "transform"

  // Collects the chain from the node up to the root, then writes it in reverse. A bad transform in
  // the root's third child reads "template.children[2].transform".
  std::string Text() const {
    std::vector<const Where*> chain;
    for (const Where* w = this; w; w = w->up) chain.push_back(w);
    std::string out = "template";
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      if ((*it)->list) out.append(".").append((*it)->list).append("[").append(std::to_string((*it)->index)).append("]");
      if ((*it)->part) out.append(".").append((*it)->part);
    }
    return out;
  }
};

[[noreturn]] void Fail(const Where& where, const std::string& what) { throw BuildError(where.Text() + ": " + what); }

// Fields set before a failing one stay set; that does no harm here because Build then destroys the
// whole object.
void SetFields(Object* target, const reflect::ClassInfo* cls, const nlohmann::json& fields, const Where& where) {
  if (!fields.is_object()) Fail(where, "\"fields\" must be an object");
  for (auto it = fields.begin(); it != fields.end(); ++it) {
    const reflect::ClassInfo* owner = nullptr;
    const reflect::Field* f = cls->FindField(it.key(), &owner);
    if (!f || !f->setFromJson) Fail(where, cls->fullName + " has no field \"" + it.key() + "\"");
    // The field may belong to another class than `cls`, so its address is taken for the owner that
    // FindField reported.
    void* self = cls->FieldsOf(target, owner);
    if (!self) Fail(where, cls->fullName + " cannot reach its fields");
    try {
      f->setFromJson(self, it.value());
    } catch (const std::exception& e) {
      Fail(where, "field \"" + it.key() + "\": " + e.what());
    }
  }
}

void ApplyTransform(SceneObject* o, const nlohmann::json& t, const Where& where) {
  if (!t.is_object()) Fail(where, "\"transform\" must be an object");
  std::string kind = t.value("kind", "Transform");
  if (!UseTransformKind(o, kind)) Fail(where, "unknown transform kind \"" + kind + "\"");
  // "kind" is removed from a copy, since SetFields would otherwise look it up as a field.
  nlohmann::json fields = t;
  fields.erase("kind");
  // Read only after UseTransformKind, so that the fields are matched against the class of the
  // chosen kind.
  const reflect::ClassInfo* cls = o->transform()->GetClass();
  if (!cls) Fail(where, "transform class is not registered");
  SetFields(o->transform(), cls, fields, Where{&where, nullptr, 0, "transform"});
}

SceneObject* Build(const nlohmann::json& tpl, Transform* parent, const Where& where, int depth) {
  if (!tpl.is_object()) Fail(where, "a template node must be an object");
  // Checked before anything is made; the bound keeps the recursion and the path's text short.
  if (depth >= Template::kDepthLimit)
    throw BuildError("template: children nest deeper than " + std::to_string(Template::kDepthLimit) + " levels");
  // A "name" that is not a string throws here, before this frame has an object to destroy.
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
        if (n < 0) Fail(where, "no layer is named \"" + layer.get<std::string>() + "\"");
        o->SetLayer(n);
      } else {
        const int n = JsonNumberOrThrow<int>(layer);
        if (n < 0 || n > 31) Fail(where, "\"layer\" must be from 0 to 31");
        o->SetLayer(n);
      }
    }
    if (tpl.contains("transform")) ApplyTransform(o, tpl["transform"], where);
    if (tpl.contains("components")) {
      const auto& list = tpl["components"];
      if (!list.is_array()) Fail(where, "\"components\" must be an array");
      for (size_t i = 0; i < list.size(); ++i) {
        const auto& c = list[i];
        const Where cw{&where, "components", i};
        if (!c.is_object() || !c.contains("type")) Fail(cw, "needs a \"type\"");
        std::string type = c["type"].get<std::string>();
        const reflect::ClassInfo* cls = reflect::Registry::Instance().Find(type);
        // A class may be registered without being a component that can be added; both cases are
        // refused alike.
        if (!cls || !cls->addComponent) Fail(cw, "unknown component type \"" + type + "\"");
        Component* comp = cls->addComponent(o);
        if (c.contains("fields")) SetFields(comp, cls, c["fields"], cw);
      }
    }
    if (tpl.contains("children")) {
      const auto& list = tpl["children"];
      if (!list.is_array()) Fail(where, "\"children\" must be an array");
      // Children come after the transform step because they attach to o->transform(), which the
      // kind may have changed. A failing child destroys itself, then every ancestor does the same.
      for (size_t i = 0; i < list.size(); ++i) Build(list[i], o->transform(), Where{&where, "children", i}, depth + 1);
    }
    o->SetActive(tpl.value("active", true));
  } catch (const nlohmann::json::exception& e) {
    // JSON type errors, such as a "tag" that is a number, carry no node path, so it is added here.
    // The object goes first because Fail throws.
    Object::DestroyImmediate(o);
    Fail(where, e.what());
  } catch (...) {
    Object::DestroyImmediate(o);
    throw;
  }
  return o;
}

}  // namespace

SceneObject* Template::Instantiate(const nlohmann::json& tpl, Transform* parent, std::string& error) {
  try {
    return Build(tpl, parent, Where{}, 0);
  } catch (const std::exception& e) {
    error = e.what();
    return nullptr;
  }
}

std::optional<nlohmann::json> Resources::LoadTemplate(const std::string& path, std::string& error) {
  auto text = Package::ReadAll("Resources/" + path + ".json");
  if (!text) {
    error = "no built-in template Resources/" + path + ".json";
    return std::nullopt;
  }
  // Nesting is measured on the raw text, before the recursive structure is built by the parser.
  if (JsonNestsDeeperThan(*text, kAssetJsonDepthLimit)) {
    error = "Resources/" + path + ".json: " + JsonTooDeepMessage(kAssetJsonDepthLimit);
    return std::nullopt;
  }
  // With exceptions turned off, a syntax error comes back as a discarded value.
  auto j = nlohmann::json::parse(*text, nullptr, false);
  if (j.is_discarded()) {
    error = "Resources/" + path + ".json is not valid JSON";
    return std::nullopt;
  }
  return j;
}

// Unlike LoadTemplate, the path must include its file ending.
std::optional<std::string> Resources::LoadText(const std::string& path) { return Package::ReadAll("Resources/" + path); }

}  // namespace engine
