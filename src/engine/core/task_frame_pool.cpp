#include "engine/core/task_frame_pool.h"

#include <new>
#include <vector>

namespace engine::task_frame_pool {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

constexpr std::size_t kGranule = 32;
constexpr std::size_t kClasses = 32;          // blocks up to 1 KiB are recycled
constexpr std::size_t kKeptPerClass = 1024;   // beyond this, freed blocks go back to the heap

// Set once the thread's lists are gone: frames freed later (static destructors at exit) go to the heap.
thread_local bool listsGone = false;

struct FreeLists {
  std::vector<void*> lists[kClasses];
  ~FreeLists() {
    listsGone = true;
    for (auto& list : lists)
      for (void* block : list) ::operator delete(block);
  }
};

FreeLists* Lists() {
  if (listsGone) return nullptr;
  thread_local FreeLists lists;
  return &lists;
}

// The class of a size, or kClasses when the size is not recycled.
std::size_t ClassOf(std::size_t size) { return size == 0 ? 0 : (size - 1) / kGranule; }
std::size_t ClassSize(std::size_t cls) { return (cls + 1) * kGranule; }

}  // namespace

void* Allocate(std::size_t size) {
  const std::size_t cls = ClassOf(size);
  FreeLists* lists = kPooled && cls < kClasses ? Lists() : nullptr;
  if (!lists) return ::operator new(size);
  auto& list = lists->lists[cls];
  if (list.empty()) return ::operator new(ClassSize(cls));
  void* block = list.back();
  list.pop_back();
  return block;
}

void Free(void* block, std::size_t size) noexcept {
  if (!block) return;
  const std::size_t cls = ClassOf(size);
  FreeLists* lists = kPooled && cls < kClasses ? Lists() : nullptr;
  if (!lists) {
    ::operator delete(block);
    return;
  }
  auto& list = lists->lists[cls];
  if (list.size() >= kKeptPerClass) {
    ::operator delete(block);
    return;
  }
  try {
    list.push_back(block);
  } catch (...) {
    ::operator delete(block);
  }
}

bool Recycles() { return kPooled; }

}  // namespace engine::task_frame_pool
