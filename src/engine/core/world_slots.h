#pragma once
// Ordered lists of children and scene roots that lose members in bulk. A member that goes is replaced
// by a hole, and the holes are closed in one pass when the list is next read, so destroying many
// siblings costs one pass over the list instead of one shift of the tail per sibling; the order of
// those that stay never changes. Each member keeps a hint of its index, so finding it needs no search
// while the list has not been reordered.
#include <cstddef>
#include <vector>

namespace engine::world_slots {

// The index of `item` in `list`, or list.size(): the hint first, else from the back (where the newest
// and, when a parent goes, the first destroyed members sit).
template <typename T>
size_t Find(const std::vector<T*>& list, const T* item, size_t hint) {
  if (hint < list.size() && list[hint] == item) return hint;
  for (size_t i = list.size(); i-- > 0;)
    if (list[i] == item) return i;
  return list.size();
}

// Takes `item` out: the last member is popped, any other leaves a hole (counted in `holes`).
template <typename T>
void Remove(std::vector<T*>& list, size_t& holes, const T* item, size_t hint) {
  const size_t at = Find(list, item, hint);
  if (at == list.size()) return;
  if (at + 1 == list.size()) {
    list.pop_back();
    while (holes > 0 && !list.empty() && list.back() == nullptr) {
      list.pop_back();
      --holes;
    }
    if (list.empty()) holes = 0;
    return;
  }
  list[at] = nullptr;
  ++holes;
}

// Closes the holes, keeping the order; `renumber(member, index)` refreshes each member's hint.
template <typename T, typename Renumber>
void Compact(std::vector<T*>& list, size_t& holes, Renumber renumber) {
  size_t kept = 0;
  for (T* item : list) {
    if (!item) continue;
    renumber(item, kept);
    list[kept++] = item;
  }
  list.resize(kept);
  holes = 0;
}

}  // namespace engine::world_slots
