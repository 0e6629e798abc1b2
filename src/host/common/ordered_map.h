#pragma once
// A map from text keys to values that keeps the order in which keys were added. Entries live in one
// vector (iteration in insertion order); small maps are searched linearly, larger ones through an
// open-addressing hash index over the vector, so lookups stay fast at any size.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Common::Utils {

template <typename V>
class OrderedMap {
 public:
  using value_type = std::pair<std::string, V>;
  using const_iterator = typename std::vector<value_type>::const_iterator;

  OrderedMap() = default;
  OrderedMap(const OrderedMap& other) : entries_(other.entries_) { Reindex(); }
  OrderedMap& operator=(const OrderedMap& other) {
    if (this != &other) {
      entries_ = other.entries_;
      Reindex();
    }
    return *this;
  }
  OrderedMap(OrderedMap&&) noexcept = default;
  OrderedMap& operator=(OrderedMap&&) noexcept = default;

  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }
  // The i-th entry in insertion order.
  const value_type& at(size_t i) const { return entries_.at(i); }

  const V* Find(std::string_view key) const {
    size_t i = IndexOf(key);
    return i == npos ? nullptr : &entries_[i].second;
  }
  V* Find(std::string_view key) {
    size_t i = IndexOf(key);
    return i == npos ? nullptr : &entries_[i].second;
  }
  bool Contains(std::string_view key) const { return IndexOf(key) != npos; }

  // Adds key -> V(args...) at the end when key is absent; an existing entry is left as it is.
  // Returns whether the entry was added.
  template <typename... Args>
  bool TryEmplace(std::string_view key, Args&&... args) {
    if (IndexOf(key) != npos) return false;
    Append(key, std::forward<Args>(args)...);
    return true;
  }

  // Replaces the value under key, or adds key -> value at the end.
  void InsertOrAssign(std::string_view key, V value) {
    size_t i = IndexOf(key);
    if (i != npos) {
      entries_[i].second = std::move(value);
    } else {
      Append(key, std::move(value));
    }
  }

  // Removes key; later entries keep their order. Returns whether an entry was removed.
  bool Erase(std::string_view key) {
    size_t i = IndexOf(key);
    if (i == npos) return false;
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
    Reindex();
    return true;
  }

  void clear() {
    entries_.clear();
    hashes_.clear();
    slots_.reset();
    mask_ = 0;
  }

  // Moves every value out (in order) and leaves the map empty.
  std::vector<value_type> TakeAll() {
    std::vector<value_type> out = std::move(entries_);
    clear();
    return out;
  }

 private:
  static constexpr size_t npos = static_cast<size_t>(-1);
  // Up to this many entries a linear search beats hashing.
  static constexpr size_t kLinearLimit = 8;

  static size_t Hash(std::string_view key) { return std::hash<std::string_view>{}(key); }

  size_t IndexOf(std::string_view key) const {
    if (!slots_) {  // small: compare directly, no hashing
      for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].first == key) return i;
      }
      return npos;
    }
    const size_t h = Hash(key);
    for (size_t slot = h & mask_;; slot = (slot + 1) & mask_) {
      uint32_t v = slots_[slot];
      if (v == 0) return npos;
      size_t i = v - 1;
      if (hashes_[i] == h && entries_[i].first == key) return i;
    }
  }

  template <typename... Args>
  void Append(std::string_view key, Args&&... args) {
    if (entries_.capacity() == 0) entries_.reserve(4);  // one allocation for the many small tables
    entries_.emplace_back(std::piecewise_construct, std::forward_as_tuple(key),
                          std::forward_as_tuple(std::forward<Args>(args)...));
    if (slots_) {
      hashes_.push_back(Hash(entries_.back().first));
      if (entries_.size() * 2 <= mask_ + 1) {
        Place(entries_.size() - 1);
      } else {
        Reindex();
      }
    } else if (entries_.size() > kLinearLimit) {
      Reindex();
    }
  }

  void Place(size_t i) {
    size_t slot = hashes_[i] & mask_;
    while (slots_[slot] != 0) slot = (slot + 1) & mask_;
    slots_[slot] = static_cast<uint32_t>(i + 1);
  }

  // Builds the hash index (hashes and slots) over all entries, or drops it when the map is small.
  void Reindex() {
    if (entries_.size() <= kLinearLimit) {
      slots_.reset();
      hashes_.clear();
      hashes_.shrink_to_fit();
      mask_ = 0;
      return;
    }
    size_t capacity = 16;
    while (capacity < entries_.size() * 4) capacity *= 2;
    slots_ = std::make_unique<uint32_t[]>(capacity);  // zero-filled: every slot empty
    mask_ = capacity - 1;
    hashes_.resize(entries_.size());
    for (size_t i = 0; i < entries_.size(); ++i) hashes_[i] = Hash(entries_[i].first);
    for (size_t i = 0; i < entries_.size(); ++i) Place(i);
  }

  std::vector<value_type> entries_;
  std::vector<size_t> hashes_;        // hash of each entry's key; kept only with the index
  std::unique_ptr<uint32_t[]> slots_;  // entry index + 1, 0 = empty; present only above kLinearLimit
  size_t mask_ = 0;
};

}  // namespace Common::Utils
