#pragma once
// The enabled components of one kind that a frame hook advances, in the order they were enabled. One
// that is removed while the list is being walked (a component disabled by another's step) leaves a hole
// that is closed after the walk, so no step runs on a component that has gone; one added during the walk
// is stepped in the same walk.
#include <algorithm>
#include <vector>

namespace engine {

template <typename T>
class RunningList {
 public:
  // Adds `item` unless it is listed already.
  void Add(T* item) {
    if (std::find(items_.begin(), items_.end(), item) == items_.end()) items_.push_back(item);
  }
  void Remove(T* item) {
    auto it = std::find(items_.begin(), items_.end(), item);
    if (it == items_.end()) return;
    if (walking_) *it = nullptr;
    else items_.erase(it);
  }
  template <typename Step>
  void ForEach(Step&& step) {
    walking_ = true;
    for (size_t i = 0; i < items_.size(); ++i)
      if (T* item = items_[i]) step(*item);
    walking_ = false;
    std::erase(items_, nullptr);
  }

 private:
  std::vector<T*> items_;
  bool walking_ = false;
};

}  // namespace engine
