// Recycled frame memory: every size gets a block it can fill, and a freed block of a size class is
// handed out again for that class (in builds that recycle).
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "engine/core/task.h"
#include "engine/core/task_frame_pool.h"

namespace {

using namespace engine;

TEST(TaskFramePool, BlocksHoldTheirSizeAndComeBackForTheSameClass) {
  struct Case {
    size_t size, again;  // `again` is of the same size class as `size`
  };
  for (const Case c : {Case{1, 32}, Case{33, 64}, Case{200, 193}, Case{1024, 1000}}) {
    void* first = task_frame_pool::Allocate(c.size);
    std::memset(first, 0xab, c.size);
    task_frame_pool::Free(first, c.size);
    void* second = task_frame_pool::Allocate(c.again);
    std::memset(second, 0xcd, c.again);
    if (task_frame_pool::Recycles()) {
      EXPECT_EQ(second, first) << "size " << c.size;
    }
    task_frame_pool::Free(second, c.again);
  }
  // Sizes beyond the recycled classes still work, and a block never serves a larger class.
  void* big = task_frame_pool::Allocate(64 * 1024);
  std::memset(big, 0, 64 * 1024);
  task_frame_pool::Free(big, 64 * 1024);
  void* small = task_frame_pool::Allocate(32);
  task_frame_pool::Free(small, 32);
  void* larger = task_frame_pool::Allocate(64);
  EXPECT_NE(small, larger);
  std::memset(larger, 0, 64);
  task_frame_pool::Free(larger, 64);
}

TEST(TaskFramePool, LiveBlocksAreDistinct) {
  std::vector<void*> blocks;
  std::set<void*> seen;
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 3000; ++i) {
      blocks.push_back(task_frame_pool::Allocate(96));
      EXPECT_TRUE(seen.insert(blocks.back()).second);
    }
    for (void* b : blocks) task_frame_pool::Free(b, 96);
    blocks.clear();
    seen.clear();
  }
}

}  // namespace

namespace {

// Frees its block when the thread ends, after the pool's own lists of that thread are gone (thread
// locals end in the reverse order of their construction): what static destructors do at exit.
struct FreedLate {
  void* block = nullptr;
  ~FreedLate() { engine::task_frame_pool::Free(block, 64); }
};

TEST(TaskFramePool, ABlockFreedAfterTheThreadsListsAreGoneGoesBackToTheHeap) {
  std::thread worker([] {
    thread_local FreedLate late;
    void* first = engine::task_frame_pool::Allocate(64);  // the lists are made now, after `late`
    engine::task_frame_pool::Free(first, 64);
    late.block = engine::task_frame_pool::Allocate(64);
  });
  worker.join();
  SUCCEED() << "no crash, and the sanitizer build reports no misuse";
}

}  // namespace
