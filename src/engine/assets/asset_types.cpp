/*
 * Holds one process-wide table of asset types. Register checks a new entry with the same lookups
 * that callers use, then stores it and indexes it by number. Lookups by number read an array slot,
 * while names, endings and C++ classes are searched in registration order. A refused entry throws
 * std::logic_error, which the AssetTypeRegistration constructor turns into a message and an abort.
 */
#include "engine/assets/asset_types.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace engine::asset_types {
namespace {

constexpr uint32_t kMaxNumber = 99;

struct Table {
  std::vector<std::unique_ptr<AssetTypeInfo>> types;  // stable addresses, by registration
  std::array<const AssetTypeInfo*, kMaxNumber + 1> byNumber{};  // a load's type checks index, never search
};

// Filled by the registrations at start-up, read only after; never destroyed, so a lookup from a static's
// destructor still finds it.
Table& TheTable() {
  static auto* table = new Table();
  return *table;
}

void Refuse(const std::string& why) { throw std::logic_error("asset type registration: " + why); }

}  // namespace

const AssetTypeInfo& Register(AssetTypeInfo info) {
  const auto n = static_cast<uint32_t>(info.number);
  const std::string who = "\"" + info.name + "\" (" + std::to_string(n) + ")";
  if (info.name.empty()) Refuse("type " + std::to_string(n) + " has no name");
  if (n < 1 || n > kMaxNumber) Refuse(who + ": stored numbers are 1 to " + std::to_string(kMaxNumber));
  if (!info.decode) Refuse(who + " has no decoder");
  if (const AssetTypeInfo* taken = ByNumber(info.number))
    Refuse(who + ": number " + std::to_string(n) + " is taken by \"" + taken->name + "\"");
  if (ByName(info.name)) Refuse(who + ": the name is taken");
  for (size_t i = 0; i < info.endings.size(); ++i) {
    const std::string& e = info.endings[i];
    if (e.empty() || e.find_first_of("./") != std::string::npos) Refuse(who + ": ending \"" + e + "\" is not a plain ending");
    if (const AssetTypeInfo* taken = ByEnding(e)) Refuse(who + ": ending \"" + e + "\" is taken by \"" + taken->name + "\"");
    // The new type is not in the table yet, so ByEnding cannot see a repeat within its own list.
    // For "png", "jpg", "png", the search before i = 2 finds the first "png".
    if (std::find(info.endings.begin(), info.endings.begin() + i, e) != info.endings.begin() + i)
      Refuse(who + " names ending \"" + e + "\" twice");
  }
  // void stands for "no class given", so several types may leave it unset without clashing.
  if (info.cppType != std::type_index(typeid(void)))
    if (const AssetTypeInfo* taken = ByCppType(info.cppType))
      Refuse(who + ": its C++ class is taken by \"" + taken->name + "\"");
  Table& t = TheTable();
  // info is moved from here on, so the code below uses n and added instead.
  t.types.push_back(std::make_unique<AssetTypeInfo>(std::move(info)));
  const AssetTypeInfo& added = *t.types.back();
  t.byNumber[n] = &added;
  return added;
}

const AssetTypeInfo* ByNumber(AssetType number) {
  const auto n = static_cast<uint32_t>(number);
  // Slot 0 stays null because Register refuses 0; a number of 100 or more would run past the
  // array.
  return n <= kMaxNumber ? TheTable().byNumber[n] : nullptr;
}

const AssetTypeInfo* ByName(std::string_view name) {
  for (auto& t : TheTable().types)
    if (t->name == name) return t.get();
  return nullptr;
}

const AssetTypeInfo* ByEnding(std::string_view ending) {
  if (ending.empty()) return nullptr;
  for (auto& t : TheTable().types)
    if (std::find(t->endings.begin(), t->endings.end(), ending) != t->endings.end()) return t.get();
  return nullptr;
}

const AssetTypeInfo* ByCppType(std::type_index type) {
  if (type == std::type_index(typeid(void))) return nullptr;
  for (auto& t : TheTable().types)
    if (t->cppType == type) return t.get();
  return nullptr;
}

std::vector<const AssetTypeInfo*> All() {
  std::vector<const AssetTypeInfo*> out;
  // Walking the slots gives ascending numbers without a sort.
  for (const AssetTypeInfo* t : TheTable().byNumber)
    if (t) out.push_back(t);
  return out;
}

std::string_view EndingOf(std::string_view path) {
  const size_t dot = path.rfind('.');
  // A slash after the last dot means the dot belongs to a folder: "a.b/readme" has no ending.
  // "x.tar.gz" gives "gz". The view points into path, so it must not outlive those characters.
  if (dot == std::string_view::npos || path.find('/', dot) != std::string_view::npos) return {};
  return path.substr(dot + 1);
}

}  // namespace engine::asset_types

namespace engine {

AssetTypeRegistration::AssetTypeRegistration(AssetTypeInfo info) {
  try {
    asset_types::Register(std::move(info));
  } catch (const std::exception& e) {
    // At start-up nothing could catch it: say why before stopping.
    std::fprintf(stderr, "%s\n", e.what());
    std::abort();
  }
}

}  // namespace engine
