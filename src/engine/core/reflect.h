#pragma once
// The registry of every class that scripts or templates can reach: name, namespace, base, members,
// statics, enums, how to add it as a component and how to set its fields from template data.
// Language bindings attach their generated entry points here; the registry itself knows no language.
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <typeinfo>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

struct lua_State;

namespace engine {
class Component;
class SceneObject;
class Object;
}  // namespace engine

namespace engine::reflect {

using LuaFunction = int (*)(lua_State*);

enum class ClassKind {
  EngineObject,  // an engine::Object, held by scripts through a weak handle
  HostObject,    // a plain object owned by std::shared_ptr
  Value,         // copied by value (vectors, colours)
  Static,        // only static members
};

enum class MemberKind { Method, StaticMethod, Getter, Setter, StaticGetter, StaticSetter };

// What a parameter or result is, as scripts see it: for the script API reference and editor stubs.
struct TypeRef {
  enum class Kind { Boolean, Integer, Number, String, Bytes, Table, Function, Object, List, Map, Any };
  Kind kind = Kind::Any;
  std::type_index type = typeid(void);  // Object: the C++ type, looked up in the registry when printed
  std::vector<TypeRef> items;           // List: item; Map: key, value; Function: parameters
  bool optional = false;                // nil is accepted (or may come back)
};

// One overload: parameters after the object itself, then results (the result, then out parameters).
struct Signature {
  std::vector<TypeRef> params;
  std::vector<TypeRef> results;
  bool variadic = false;  // takes any further values
};

struct Member {
  std::string name;
  MemberKind kind;
  LuaFunction lua = nullptr;
  std::vector<Signature> overloads;  // for the script API reference
};

// A field templates can set and clones copy.
struct Field {
  std::string name;
  void (*setFromJson)(void* object, const nlohmann::json& value) = nullptr;
  void (*copy)(void* to, const void* from) = nullptr;
};

struct Enum {
  std::string name;
  std::vector<std::pair<std::string, long long>> values;
};

struct ClassInfo {
  std::string name;      // LuaDataTable
  std::string space;     // Common.Utils; empty for a global class
  std::string fullName;  // Common.Utils.LuaDataTable
  ClassKind kind = ClassKind::HostObject;
  std::type_index type = typeid(void);
  const ClassInfo* base = nullptr;
  void* (*toBase)(void*) = nullptr;  // pointer of this class to pointer of its base
  // Engine object classes: an Object pointer to a pointer of this class, which need not share its
  // address (the Object base may sit at any offset); null if the object is not of this class.
  void* (*fromObject)(Object*) = nullptr;
  std::vector<Member> members;
  std::vector<Field> fields;
  std::vector<Enum> enums;
  std::vector<std::pair<std::string, LuaFunction>> metamethods;  // __add, __eq, __tostring, ...
  LuaFunction constructor = nullptr;
  LuaFunction indexer = nullptr;     // obj[key] for keys that are not members
  LuaFunction newIndexer = nullptr;  // obj[key] = v
  std::vector<Signature> constructorOverloads;
  Component* (*addComponent)(SceneObject*) = nullptr;
  size_t valueSize = 0;  // Value kind: bytes of the stored value
  bool provisional = false;  // made as a base before its own registration named it

  bool IsA(const ClassInfo* other) const {
    for (const ClassInfo* c = this; c; c = c->base)
      if (c == other) return true;
    return false;
  }
  // Converts a pointer of this class to one of an ancestor class.
  void* CastTo(void* p, const ClassInfo* ancestor) const {
    const ClassInfo* c = this;
    while (c && c != ancestor) {
      p = c->toBase ? c->toBase(p) : p;
      c = c->base;
    }
    return p;
  }
  // The pointer the field functions of `owner` (this class or an ancestor) take, from an object of this
  // class through its Object base; null when the class cannot be reached from Object.
  void* FieldsOf(const Object* target, const ClassInfo* owner) const {
    if (!fromObject) return nullptr;
    void* self = fromObject(const_cast<Object*>(target));
    return self ? CastTo(self, owner) : nullptr;
  }
  // The field and, in `owner`, the class (this one or an ancestor) whose pointer its functions take.
  const Field* FindField(std::string_view fieldName, const ClassInfo** owner = nullptr) const {
    for (const ClassInfo* c = this; c; c = c->base)
      for (const Field& f : c->fields)
        if (f.name == fieldName) {
          if (owner) *owner = c;
          return &f;
        }
    return nullptr;
  }
};

class Registry {
 public:
  static Registry& Instance();

  // Creates the entry of a C++ type, or returns it if it exists (registration may span files).
  ClassInfo& Add(std::type_index type, std::string_view fullName, ClassKind kind);
  // A base class named before its own registration runs; that registration gives the real name.
  ClassInfo& AddProvisional(std::type_index type, std::string_view fullName, ClassKind kind);
  const ClassInfo* Find(std::type_index type) const;
  // By full name (Engine.SceneObject) or, when unambiguous, by short name (SceneObject).
  const ClassInfo* Find(std::string_view name) const;
  // By full name only.
  const ClassInfo* FindFullName(std::string_view fullName) const;
  const std::vector<std::unique_ptr<ClassInfo>>& classes() const;

  template <typename T>
  const ClassInfo* Of() const { return Find(std::type_index(typeid(T))); }

 private:
  std::vector<std::unique_ptr<ClassInfo>> classes_;
  std::unordered_map<std::type_index, ClassInfo*> byType_;
  std::unordered_map<std::string, ClassInfo*> byName_;
  std::unordered_map<std::string, std::vector<ClassInfo*>> byShortName_;
};

// Runs registration functions at start-up; each lives next to the code of its class.
struct AutoRegister {
  explicit AutoRegister(void (*fn)()) { Pending().push_back(fn); }
  static std::vector<void (*)()>& Pending();
  // Runs every registration once (idempotent). Bindings call it before they read the registry.
  static void RunAll();
};

// A C++ type's name with "." for "::" (Common.Utils.LuaManager): the name a type has until, and unless,
// it is registered under one of its own.
std::string TypeName(const std::type_info& type);

}  // namespace engine::reflect

#define HEARTH_REFLECT_CAT2(a, b) a##b
#define HEARTH_REFLECT_CAT(a, b) HEARTH_REFLECT_CAT2(a, b)
// HEARTH_REGISTER { ClassBuilder<T>(...)...; } — a registration block, run once at binding time.
#define HEARTH_REGISTER                                                                        \
  static void HEARTH_REFLECT_CAT(hearth_register_, __LINE__)();                                \
  static ::engine::reflect::AutoRegister HEARTH_REFLECT_CAT(hearth_autoregister_, __LINE__){   \
      &HEARTH_REFLECT_CAT(hearth_register_, __LINE__)};                                        \
  static void HEARTH_REFLECT_CAT(hearth_register_, __LINE__)()
