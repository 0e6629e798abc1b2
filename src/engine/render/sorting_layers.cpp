/*
 * Keeps one list of layer names shared by the whole program: Set swaps it as a unit, and the
 * lookups turn positions into ids and back with a linear search.
 */
#include "engine/render/sorting_layers.h"

#include <algorithm>

namespace engine {
namespace {

std::vector<std::string>& List() {
  static std::vector<std::string> list{"Default"};
  return list;
}

}  // namespace

void SortingLayers::Set(const std::vector<std::string>& names) {
  std::vector<std::string> list{"Default"};
  // Given "UI", "Default", "UI", the result is Default, UI: the seeded entry also absorbs a later
  // "Default".
  for (const std::string& n : names)
    if (!n.empty() && std::find(list.begin(), list.end(), n) == list.end()) list.push_back(n);
  List() = std::move(list);
}

const std::vector<std::string>& SortingLayers::names() { return List(); }

int SortingLayers::IdOf(const std::string& name) {
  const auto& list = List();
  auto it = std::find(list.begin(), list.end(), name);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

std::string SortingLayers::NameOf(int id) {
  const auto& list = List();
  return id >= 0 && static_cast<size_t>(id) < list.size() ? list[static_cast<size_t>(id)] : std::string();
}

}  // namespace engine
