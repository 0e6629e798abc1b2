// The flat hash index against a plain multimap: inserts, lookups and removals in runs that collide and
// wrap around the end of the table, where a removal must not cut a later entry off from its home.
#include "engine/assets/flat_hash_index.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>

namespace {

using engine::FlatHashIndex;

TEST(FlatHashIndex, AgreesWithAMultimapThroughCollidingInsertsAndRemovals) {
  // Few distinct hashes (0 among them), so runs are long and entries share hashes.
  for (uint64_t hashes : {1u, 3u, 40u}) {
    SCOPED_TRACE(hashes);
    FlatHashIndex<int> index;
    std::multimap<uint64_t, int> model;
    std::mt19937 rng(7);
    int next = 0;
    for (int step = 0; step < 4000; ++step) {
      const uint64_t hash = rng() % hashes;
      if (rng() % 3 != 0 || model.empty()) {
        index.Insert(hash, next);
        model.emplace(hash, next);
        ++next;
      } else {
        auto victim = model.begin();
        std::advance(victim, rng() % model.size());
        ASSERT_TRUE(index.Erase(victim->first, victim->second));
        model.erase(victim);
      }
      ASSERT_EQ(index.size(), model.size());
      if (step % 50 != 0) continue;
      // Every stored value is found under its own hash, and not under a hash never used (0 and 1 are
      // one stored hash, which the callers' key check tells apart).
      for (const auto& entry : model) {
        const uint64_t h = entry.first;
        const int value = entry.second;
        const int* found = index.Find(h, [&](int v) { return v == value; });
        ASSERT_NE(found, nullptr) << "value " << value << " lost";
        EXPECT_EQ(*found, value);
        EXPECT_EQ(index.Find(h + 1000, [&](int v) { return v == value; }), nullptr);
      }
    }
    EXPECT_FALSE(index.Erase(0, -1)) << "no such entry";
    index.clear();
    EXPECT_TRUE(index.empty());
    EXPECT_EQ(index.Find(0, [](int) { return true; }), nullptr);
  }
}

}  // namespace
