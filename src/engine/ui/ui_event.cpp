/*
 * Reads persistent listeners from JSON and runs them. A call is resolved in steps: path to object,
 * optional component type to a component on it, then member name to a message or a registered
 * field. A step that fails logs one error and returns false, so the event can go on to its next
 * listener.
 */
#include "engine/ui/ui_event.h"

#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/ui/ui_behaviour.h"

namespace engine {
namespace {

// "SetActive" names the property "active"; "SetEnabled" "enabled".
std::string PropertyName(const std::string& member) {
  // The length test keeps p[0] valid: "Set" alone is returned unchanged.
  if (member.size() > 3 && member.compare(0, 3, "Set") == 0) {
    std::string p = member.substr(3);
    p[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(p[0])));
    return p;
  }
  return member;
}

}  // namespace

void from_json(const nlohmann::json& j, PersistentCall& call) {
  if (!j.is_object()) throw nlohmann::json::type_error::create(302, "a listener must be an object", &j);
  call.target = j.value("target", "");
  call.component = j.value("component", "");
  // The only required key: at() throws when it is missing, while the others fall back to empty or
  // null.
  call.member = j.at("member").get<std::string>();
  call.argument = j.contains("argument") ? j["argument"] : nlohmann::json();
}

bool InvokePersistentCall(const PersistentCall& call, const Component* owner, const nlohmann::json& eventArgument) {
  const std::string where = "UI listener " + (call.component.empty() ? "" : call.component + ".") + call.member;
  SceneObject* target = ResolveObjectPath(owner, call.target);
  if (!target) {
    Log::Error(where + ": no object at \"" + call.target + "\"");
    return false;
  }
  Object* object = target;
  const reflect::ClassInfo* cls = target->GetClass();
  if (!call.component.empty()) {
    const reflect::ClassInfo* want = reflect::Registry::Instance().Find(call.component);
    if (!want) {
      Log::Error(where + ": unknown component type \"" + call.component + "\"");
      return false;
    }
    object = nullptr;
    for (auto& c : target->components()) {
      const reflect::ClassInfo* cc = c->GetClass();
      // Takes the first component whose class is the wanted one or derives from it, passing over
      // those already due for destruction.
      if (!c->destroyRequested() && cc && cc->IsA(want)) {
        object = c.get();
        cls = cc;
        break;
      }
    }
    if (!object) {
      Log::Error(where + ": \"" + target->name() + "\" has no " + call.component);
      return false;
    }
  }
  // An argument written as null counts as absent, so the event's own value is passed.
  const nlohmann::json& value = call.argument.is_null() ? eventArgument : call.argument;
  // Messages get the first chance; a receiver that returns false falls through to the field
  // lookup.
  if (auto* receiver = dynamic_cast<IMessageTarget*>(object))
    if (receiver->ReceiveMessage(call.member, value)) return true;
  const reflect::Field* f = cls ? cls->FindField(call.member) : nullptr;
  // The exact name is tried first, so a field really named with "Set" wins over the shortened
  // form.
  if (!f && cls) f = cls->FindField(PropertyName(call.member));
  if (!f || !f->setFromJson) {
    Log::Error(where + ": " + (cls ? cls->fullName : std::string("object")) + " has no settable member \"" + call.member +
               "\"");
    return false;
  }
  try {
    // The setter expects a pointer to the class that cls describes, hence the cast from Object. A
    // value of the wrong type may throw, which is logged below instead of reaching the control.
    f->setFromJson(cls->CastTo(object, cls), value);
  } catch (const std::exception& e) {
    Log::Error(where + ": bad argument: " + e.what());
    return false;
  }
  return true;
}

}  // namespace engine
