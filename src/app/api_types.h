// How the script API reference and the editor stubs spell the parameter and result kinds of the registry.
#pragma once
#include <string>
#include <vector>

#include "engine/core/reflect.h"

namespace hearth::app {

// The kind in the Lua language server's notation: integer, string, Engine.Vector3, string[],
// table<string, integer>, fun(a1: integer), ... ; `?` is not added for optional kinds.
std::string LuaTypeName(const engine::reflect::TypeRef& type);
// With `?` when nil is accepted or may come back.
std::string LuaTypeNameOrNil(const engine::reflect::TypeRef& type);

// "(a1: string, a2?: integer): boolean, string?" for one overload.
std::string SignatureText(const engine::reflect::Signature& signature);

// True for a name Lua accepts as `a.name`.
bool IsLuaIdentifier(const std::string& name);

// Registered classes by full name.
std::vector<const engine::reflect::ClassInfo*> SortedClasses();

}  // namespace hearth::app
