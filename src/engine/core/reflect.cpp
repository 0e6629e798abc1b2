/*
 * Holds the class registry and runs the queued registration blocks that fill it. AutoRegister
 * objects queue functions during static initialisation; the const lookups first call RunAll, so
 * they see those entries without an explicit set-up step. Entries are owned by classes_ and
 * indexed by type, full name and short name, and the three indexes must stay in step.
 */
#include "engine/core/reflect.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "engine/core/object.h"

namespace engine::reflect {

Registry& Registry::Instance() {
  static Registry registry;
  return registry;
}

ClassInfo& Registry::AddProvisional(std::type_index type, std::string_view fullName, ClassKind kind) {
  // An existing entry is returned unchanged, so a class that has its real name never turns
  // provisional again.
  if (auto it = byType_.find(type); it != byType_.end()) return *it->second;
  ClassInfo& info = Add(type, fullName, kind);
  info.provisional = true;
  return info;
}

ClassInfo& Registry::Add(std::type_index type, std::string_view fullName, ClassKind kind) {
  if (auto it = byType_.find(type); it != byType_.end()) {
    ClassInfo* info = it->second;
    if (info->provisional) {
      // Both name indexes are cleaned while the entry still holds its old names, since those are
      // the keys. The entry itself stays at its address, so base pointers to it remain valid.
      byName_.erase(info->fullName);
      auto& same = byShortName_[info->name];
      std::erase(same, info);
      info->provisional = false;
      info->fullName = std::string(fullName);
      auto dot = info->fullName.rfind('.');
      info->name = dot == std::string::npos ? info->fullName : info->fullName.substr(dot + 1);
      info->space = dot == std::string::npos ? std::string() : info->fullName.substr(0, dot);
      info->kind = kind;
      byName_.emplace(info->fullName, info);
      byShortName_[info->name].push_back(info);
    }
    // For an entry that already had its real name, the new name and kind are ignored.
    return *info;
  }
  auto info = std::make_unique<ClassInfo>();
  info->fullName = std::string(fullName);
  // Engine.SceneObject gives name SceneObject and space Engine; a name without a dot gives an
  // empty space.
  auto dot = info->fullName.rfind('.');
  info->name = dot == std::string::npos ? info->fullName : info->fullName.substr(dot + 1);
  info->space = dot == std::string::npos ? std::string() : info->fullName.substr(0, dot);
  info->kind = kind;
  info->type = type;
  ClassInfo* raw = info.get();
  classes_.push_back(std::move(info));
  byType_.emplace(type, raw);
  byName_.emplace(raw->fullName, raw);
  byShortName_[raw->name].push_back(raw);
  return *raw;
}

const ClassInfo* Registry::Find(std::type_index type) const {
  AutoRegister::RunAll();
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

const ClassInfo* Registry::Find(std::string_view name) const {
  AutoRegister::RunAll();
  if (auto it = byName_.find(std::string(name)); it != byName_.end()) return it->second;
  // A short name shared by several classes returns null rather than an arbitrary one of them.
  if (auto it = byShortName_.find(std::string(name)); it != byShortName_.end() && it->second.size() == 1)
    return it->second.front();
  return nullptr;
}

const ClassInfo* Registry::FindFullName(std::string_view fullName) const {
  AutoRegister::RunAll();
  auto it = byName_.find(std::string(fullName));
  return it == byName_.end() ? nullptr : it->second;
}

const std::vector<std::unique_ptr<ClassInfo>>& Registry::classes() const {
  AutoRegister::RunAll();
  return classes_;
}

// The list is a function-local static because AutoRegister objects in different source files are
// constructed in no fixed order; the first one creates it.
std::vector<void (*)()>& AutoRegister::Pending() {
  static std::vector<void (*)()> pending;
  return pending;
}

void AutoRegister::RunAll() {
  auto& pending = Pending();
  // Registrations may not add more registrations, but be safe against it.
  while (!pending.empty()) {
    // The batch is taken out before it runs, so a lookup made inside a registration calls RunAll
    // again without repeating these functions.
    auto batch = std::move(pending);
    pending.clear();
    for (auto fn : batch) fn();
  }
}

std::string TypeName(const std::type_info& type) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : type.name();
  // The demangler allocates with malloc, so free is the matching release; it accepts null when
  // demangling failed and the raw name was used.
  std::free(demangled);
  std::string dotted;
  dotted.reserve(name.size());
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') {
      dotted.push_back('.');
      // Skips the second colon, so engine::Object becomes engine.Object; a single colon is kept.
      ++i;
    } else {
      dotted.push_back(name[i]);
    }
  }
  return dotted;
}

}  // namespace engine::reflect

namespace engine {

const reflect::ClassInfo* Object::GetClass() const {
  // typeid on a polymorphic object gives its dynamic type. An unregistered subclass yields null,
  // not its nearest registered base.
  return reflect::Registry::Instance().Find(std::type_index(typeid(*this)));
}

}  // namespace engine
