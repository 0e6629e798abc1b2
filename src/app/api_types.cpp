/*
 * Spells the registry's type and signature descriptions as text in the Lua language server's
 * notation. Naming a type is recursive: a list, map or callback is built from the names of its
 * items, and SignatureText joins such names into a whole overload. Nothing is cached, so the
 * result reflects what the registry holds at the time of the call.
 */
#include "app/api_types.h"

#include <algorithm>
#include <cctype>

namespace hearth::app {

using engine::reflect::TypeRef;

std::string LuaTypeName(const TypeRef& type) {
  switch (type.kind) {
    case TypeRef::Kind::Boolean: return "boolean";
    case TypeRef::Kind::Integer: return "integer";
    case TypeRef::Kind::Number: return "number";
    case TypeRef::Kind::String: return "string";
    case TypeRef::Kind::Bytes: return "string";
    case TypeRef::Kind::Table: return "table";
    case TypeRef::Kind::Any: return "any";
    case TypeRef::Kind::Object: {
      const auto* cls = engine::reflect::Registry::Instance().Find(type.type);
      // A class that is missing from the registry or still provisional becomes plain userdata, so
      // the text never refers to such a class by name.
      return cls && !cls->provisional ? cls->fullName : "userdata";
    }
    case TypeRef::Kind::List: {
      std::string item = type.items.empty() ? "any" : LuaTypeName(type.items[0]);
      // The parentheses make [] apply to the whole item: a list of callbacks becomes (fun(a1:
      // integer))[], while a list of strings stays string[].
      if (item.find_first_of(" ,(|") != std::string::npos) item = "(" + item + ")";
      return item + "[]";
    }
    case TypeRef::Kind::Map:
      return "table<" + (type.items.size() > 0 ? LuaTypeName(type.items[0]) : "any") + ", " +
             (type.items.size() > 1 ? LuaTypeName(type.items[1]) : "any") + ">";
    case TypeRef::Kind::Function: {
      std::string text = "fun(";
      // Parameters have no names here, so they are numbered from a1; an optional second integer
      // reads a2: integer?.
      for (size_t i = 0; i < type.items.size(); ++i)
        text += (i ? ", a" : "a") + std::to_string(i + 1) + ": " + LuaTypeNameOrNil(type.items[i]);
      return text + ")";
    }
  }
  return "any";
}

std::string LuaTypeNameOrNil(const TypeRef& type) {
  std::string name = LuaTypeName(type);
  // any already includes nil, so it gets no mark.
  if (!type.optional || type.kind == TypeRef::Kind::Any) return name;
  if (type.kind == TypeRef::Kind::Function) return "(" + name + ")?";
  return name + "?";
}

std::string SignatureText(const engine::reflect::Signature& s) {
  std::string text = "(";
  for (size_t i = 0; i < s.params.size(); ++i) {
    // An optional parameter carries its ? on the name, as in a2?: integer, so the type is spelled
    // without one; results have no name and carry it on the type.
    text += (i ? ", a" : "a") + std::to_string(i + 1) + (s.params[i].optional ? "?" : "") + ": " +
            LuaTypeName(s.params[i]);
  }
  if (s.variadic) text += s.params.empty() ? "...: any" : ", ...: any";
  text += ")";
  for (size_t i = 0; i < s.results.size(); ++i) text += (i ? ", " : ": ") + LuaTypeNameOrNil(s.results[i]);
  return text;
}

bool IsLuaIdentifier(const std::string& name) {
  static const char* const kKeywords[] = {"and",   "break", "do",  "else", "elseif", "end",    "false", "for",
                                          "function", "goto", "if", "in",   "local",  "nil",    "not",   "or",
                                          "repeat", "return", "then", "true", "until", "while"};
  // The cast matters because isdigit is undefined for negative char values, which bytes above 127
  // can be.
  if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return std::none_of(std::begin(kKeywords), std::end(kKeywords), [&](const char* k) { return name == k; });
}

std::vector<const engine::reflect::ClassInfo*> SortedClasses() {
  std::vector<const engine::reflect::ClassInfo*> classes;
  for (auto& c : engine::reflect::Registry::Instance().classes()) classes.push_back(c.get());
  // Comparison is by byte, so uppercase sorts before lowercase. The pointers still belong to the
  // registry.
  std::sort(classes.begin(), classes.end(), [](auto* a, auto* b) { return a->fullName < b->fullName; });
  return classes;
}

}  // namespace hearth::app
