#pragma once
// An index from 64-bit hashes to small values (an entry number, a pointer), kept in one flat array with
// open addressing. The catalog system looks up every load twice in tables of ten thousand entries; a
// node-based map costs a division and a cache miss per node there, this one about one miss. The
// caller keeps the keys: a hash may be shared by different keys, so lookups pass a predicate that
// tells whether a stored value is the one wanted.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

template <typename V>
class FlatHashIndex {
 public:
  // The first value stored under `hash` for which `matches(value)` holds, or null.
  template <typename Match>
  const V* Find(uint64_t hash, Match&& matches) const {
    if (size_ == 0) return nullptr;
    const uint64_t h = Stored(hash);
    for (size_t i = Home(h);; i = (i + 1) & mask_) {
      const Slot& slot = slots_[i];
      if (slot.hash == 0) return nullptr;
      if (slot.hash == h && matches(slot.value)) return &slot.value;
    }
  }

  // Adds an entry; several may share a hash.
  void Insert(uint64_t hash, V value) {
    if ((size_ + 1) * 2 > slots_.size()) Grow();
    Place(Stored(hash), std::move(value));
    ++size_;
  }

  // Removes the entry of this hash whose value equals `value`; false when there is none.
  bool Erase(uint64_t hash, const V& value) {
    if (size_ == 0) return false;
    const uint64_t h = Stored(hash);
    size_t i = Home(h);
    for (;; i = (i + 1) & mask_) {
      if (slots_[i].hash == 0) return false;
      if (slots_[i].hash == h && slots_[i].value == value) break;
    }
    // Backward shift: later entries of the same run move up, so no lookup stops early at the hole.
    for (size_t j = (i + 1) & mask_; slots_[j].hash != 0; j = (j + 1) & mask_) {
      const size_t home = Home(slots_[j].hash);
      const bool staysBehindHole = i <= j ? (i < home && home <= j) : (i < home || home <= j);
      if (staysBehindHole) continue;
      slots_[i] = std::move(slots_[j]);
      i = j;
    }
    slots_[i] = Slot{};
    --size_;
    return true;
  }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  void clear() {
    slots_.clear();
    mask_ = 0;
    size_ = 0;
  }

 private:
  struct Slot {
    uint64_t hash = 0;  // 0: empty
    V value{};
  };

  // Hash 0 marks an empty slot, so it is stored as 1.
  static uint64_t Stored(uint64_t hash) { return hash == 0 ? 1 : hash; }
  // Fibonacci spreading: the high bits of the product choose the slot, whatever bits the hash varies in.
  size_t Home(uint64_t h) const { return static_cast<size_t>((h * 0x9E3779B97F4A7C15ull) >> shift_) & mask_; }

  void Place(uint64_t h, V value) {
    size_t i = Home(h);
    while (slots_[i].hash != 0) i = (i + 1) & mask_;
    slots_[i] = Slot{h, std::move(value)};
  }

  void Grow() {
    std::vector<Slot> old = std::move(slots_);
    const size_t capacity = old.empty() ? 16 : old.size() * 2;
    slots_.assign(capacity, Slot{});
    mask_ = capacity - 1;
    int bits = 0;
    while ((size_t{1} << bits) < capacity) ++bits;
    shift_ = 64 - bits;
    for (Slot& slot : old)
      if (slot.hash != 0) Place(slot.hash, std::move(slot.value));
  }

  std::vector<Slot> slots_;
  size_t mask_ = 0;
  int shift_ = 63;
  size_t size_ = 0;
};

}  // namespace engine
