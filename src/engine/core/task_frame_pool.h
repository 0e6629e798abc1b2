#pragma once
// Recycled memory for the short-lived objects of frame-stepped work: coroutine frames, task states and
// the catalog's operation states. A burst of loads starts and ends thousands of short tasks a second;
// each would otherwise cost trips through the heap for its frame, its state and its operation.
// Blocks are kept per thread in lists by size class; a block freed on another thread joins that
// thread's lists. Sanitizer builds bypass the lists so that a use after free is still caught.
#include <cstddef>

namespace engine::task_frame_pool {

void* Allocate(std::size_t size);
void Free(void* block, std::size_t size) noexcept;
// False in sanitizer builds, where every block comes from and goes back to the heap.
bool Recycles();

// For std::allocate_shared and containers.
template <typename T>
struct Allocator {
  using value_type = T;
  Allocator() = default;
  template <typename U>
  Allocator(const Allocator<U>&) noexcept {}  // NOLINT: rebinding is implicit by design
  T* allocate(std::size_t n) { return static_cast<T*>(Allocate(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { Free(p, n * sizeof(T)); }
  template <typename U>
  bool operator==(const Allocator<U>&) const noexcept { return true; }
};

}  // namespace engine::task_frame_pool
