#include "host/script/reflection_helper.h"

#include <cctype>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/lua/box.h"
#include "engine/lua/runtime.h"
#include "host/script/lua_manager.h"

namespace Common::Utils {
namespace {

std::string Trim(std::string s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// Splits "A::B<C::D>::E" at the top-level "::".
std::vector<std::string> SplitScopes(const std::string& name) {
  std::vector<std::string> parts;
  std::string cur;
  int depth = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (c == '<' || c == '(') ++depth;
    if (c == '>' || c == ')') --depth;
    if (depth == 0 && c == ':' && i + 1 < name.size() && name[i + 1] == ':') {
      parts.push_back(cur);
      cur.clear();
      ++i;
      continue;
    }
    cur += c;
  }
  parts.push_back(cur);
  return parts;
}

std::string WithoutTemplateArguments(const std::string& part) { return part.substr(0, part.find('<')); }

// Whether `dotted` is the namespace of some registered class (or a namespace above one).
bool IsRegisteredNamespace(const std::string& dotted) {
  for (const auto& cls : engine::reflect::Registry::Instance().classes())
    if (cls->space == dotted || cls->space.rfind(dotted + ".", 0) == 0) return true;
  return false;
}

}  // namespace

lua_State* ReflectionHelper::State() {
  if (!LuaManager::IsNull())
    if (auto* env = LuaManager::Instance()->LuaEnv()) return env->state();
  if (auto* rt = engine::lua::Runtime::Current()) return rt->state();
  engine::Log::Error("ReflectionHelper: there is no script runtime");
  return nullptr;
}

bool ReflectionHelper::Construct(lua_State* L, const std::string& typeName, int first, int count) {
  const auto comma = typeName.find(',');
  const std::string fullName = Trim(typeName.substr(0, comma));
  const std::string assembly = comma == std::string::npos ? std::string(kAssemblyName) : Trim(typeName.substr(comma + 1));
  const engine::reflect::ClassInfo* cls = engine::reflect::Registry::Instance().Find(fullName);
  if (assembly != kAssemblyName || !cls || cls->fullName != fullName) {
    engine::Log::ErrorFormat("ReflectionHelper: no type {0}", typeName);
    return false;
  }
  if (!cls->constructor) {
    engine::Log::ErrorFormat("ReflectionHelper: {0} cannot be constructed", fullName);
    return false;
  }
  lua_pushcfunction(L, cls->constructor);
  lua_pushnil(L);  // where the class table goes in Class(...)
  for (int i = 0; i < count; ++i) lua_pushvalue(L, first + i);
  if (lua_pcall(L, count + 1, 1, 0) != LUA_OK) {
    const char* msg = lua_tostring(L, -1);
    engine::Log::ErrorFormat("ReflectionHelper: {0} cannot be constructed: {1}", fullName, msg ? msg : "?");
    lua_pop(L, 1);
    return false;
  }
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    return false;
  }
  return true;
}

bool ReflectionHelper::ReadProperty(lua_State* L, int index, const std::string& field) {
  index = lua_absindex(L, index);
  engine::lua::Box* box = engine::lua::ToBox(L, index);
  if (!box || !box->cls) return false;
  for (const engine::reflect::ClassInfo* c = box->cls; c; c = c->base)
    for (const auto& m : c->members) {
      if (m.kind != engine::reflect::MemberKind::Getter || m.name != field) continue;
      lua_pushcfunction(L, m.lua);
      lua_pushvalue(L, index);
      if (lua_pcall(L, 1, 1, 0) != LUA_OK) {  // a destroyed object, say
        lua_pop(L, 1);
        return false;
      }
      return true;
    }
  return false;
}

std::optional<std::string> ReflectionHelper::ClassNameOf(const std::string& functionName) {
  std::string sig = functionName.substr(0, functionName.find(" [with "));
  // A lambda or local class inside a method belongs to that method: drop "::<lambda...>" and what follows.
  if (auto lambda = sig.find("::<lambda"); lambda != std::string::npos) sig.resize(lambda);
  // The qualified name ends at the first top-level parameter list; "operator()" is part of the name.
  size_t open = std::string::npos;
  int depth = 0;
  for (size_t i = 0; i < sig.size(); ++i) {
    if (sig.compare(i, 10, "operator()") == 0) {
      i += 9;
      continue;
    }
    const char c = sig[i];
    if (c == '<') ++depth;
    if (c == '>') --depth;
    if (c == '(' && depth == 0) {
      open = i;
      break;
    }
  }
  std::string name = sig.substr(0, open);
  // Drop the return type: the name starts after the last top-level space.
  depth = 0;
  size_t start = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '<') ++depth;
    if (name[i] == '>') --depth;
    if (name[i] == ' ' && depth == 0) start = i + 1;
  }
  std::vector<std::string> scopes = SplitScopes(name.substr(start));
  scopes.pop_back();  // the function itself
  // The outermost registered class names a method of any class nested in it.
  std::string dotted;
  std::vector<std::string> unknown;
  for (const std::string& raw : scopes) {
    const std::string part = WithoutTemplateArguments(raw);
    dotted = dotted.empty() ? part : dotted + "." + part;
    const engine::reflect::ClassInfo* cls = engine::reflect::Registry::Instance().Find(dotted);
    if (cls && cls->fullName == dotted) return part;
    const bool isNamespace = part.empty() || part[0] == '{' || std::islower(static_cast<unsigned char>(part[0])) ||
                             IsRegisteredNamespace(dotted);
    if (!isNamespace) unknown.push_back(part);
  }
  // Unregistered: the scope nearest the function (a namespace of ours that has no scripted class
  // yet would otherwise pass for the class).
  if (unknown.empty()) return std::nullopt;
  return unknown.back();
}

std::optional<std::string> ReflectionHelper::GetCurrentClassName(CallerLocation where) {
  const char* fn = where.function_name();
  if (!fn || !*fn) return std::nullopt;
  return ClassNameOf(fn);
}

}  // namespace Common::Utils
