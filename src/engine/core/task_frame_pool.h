#pragma once
// Recycled memory for coroutine frames and task states. A burst of loads starts and ends thousands of
// short tasks a second; each would otherwise cost a trip through the heap for its frame and its state.
// Blocks are kept per thread in lists by size class; a block freed on another thread joins that
// thread's lists. Sanitizer builds bypass the lists so that a use after free is still caught.
#include <cstddef>

namespace engine::task_frame_pool {

void* Allocate(std::size_t size);
void Free(void* block, std::size_t size) noexcept;
// False in sanitizer builds, where every block comes from and goes back to the heap.
bool Recycles();

}  // namespace engine::task_frame_pool
