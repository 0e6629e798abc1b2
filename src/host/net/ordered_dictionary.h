#pragma once
// A dictionary that enumerates its pairs in insertion order (the order a runtime dictionary that only ever
// grew enumerates them in). Keys are unique; lookups go through a std::map index, so TKey needs operator<.
#include <cstddef>
#include <initializer_list>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

namespace Common::Template {

template <typename TKey, typename TValue>
class OrderedDictionary {
 public:
  using value_type = std::pair<TKey, TValue>;
  using const_iterator = typename std::vector<value_type>::const_iterator;

  OrderedDictionary() = default;
  OrderedDictionary(std::initializer_list<value_type> pairs) {
    for (const auto& p : pairs) Add(p.first, p.second);
  }

  // Adds a new key; a key already present throws std::invalid_argument.
  void Add(const TKey& key, TValue value) {
    if (index_.count(key)) throw std::invalid_argument("OrderedDictionary: the key is already present");
    index_.emplace(key, items_.size());
    items_.emplace_back(key, std::move(value));
  }
  // Adds the key at the end, or replaces its value where it stands.
  void Set(const TKey& key, TValue value) {
    if (TValue* v = Find(key)) {
      *v = std::move(value);
    } else {
      Add(key, std::move(value));
    }
  }
  TValue& operator[](const TKey& key) {
    if (TValue* v = Find(key)) return *v;
    Add(key, TValue{});
    return items_.back().second;
  }
  TValue* Find(const TKey& key) {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &items_[it->second].second;
  }
  const TValue* Find(const TKey& key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &items_[it->second].second;
  }
  bool ContainsKey(const TKey& key) const { return index_.count(key) != 0; }
  // Removes the key; the others keep their order.
  bool Remove(const TKey& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return false;
    const size_t at = it->second;
    index_.erase(it);
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(at));
    for (auto& [k, i] : index_) {
      if (i > at) --i;
    }
    return true;
  }
  void Clear() {
    items_.clear();
    index_.clear();
  }
  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  const_iterator begin() const { return items_.begin(); }
  const_iterator end() const { return items_.end(); }
  const std::vector<value_type>& pairs() const { return items_; }

  friend bool operator==(const OrderedDictionary& a, const OrderedDictionary& b) { return a.items_ == b.items_; }

 private:
  std::vector<value_type> items_;
  std::map<TKey, size_t> index_;
};

}  // namespace Common::Template
