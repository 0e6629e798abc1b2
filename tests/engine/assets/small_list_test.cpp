// The list with inline room for its first elements: contents, copies and moves on both sides of the
// inline limit, growth that takes an element of the list itself, and every element destroyed once.
#include "engine/assets/small_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::SmallList;

// Counts live instances, so a lost or doubled destruction shows.
struct Tracked {
  static inline int live = 0;
  std::string text;
  explicit Tracked(std::string t) : text(std::move(t)) { ++live; }
  Tracked(const Tracked& o) : text(o.text) { ++live; }
  Tracked(Tracked&& o) noexcept : text(std::move(o.text)) { ++live; }
  Tracked& operator=(const Tracked&) = default;
  Tracked& operator=(Tracked&&) noexcept = default;
  ~Tracked() { --live; }
};

std::vector<std::string> Texts(const SmallList<Tracked, 2>& list) {
  std::vector<std::string> out;
  for (const auto& t : list) out.push_back(t.text);
  return out;
}

// Long texts, so a shallow copy of a moved-from string would show as a wrong value.
std::string Item(size_t i) { return "element number " + std::to_string(i) + " of the list, long enough for the heap"; }

TEST(SmallList, KeepsOrderThroughCopiesAndMovesInlineAndOnTheHeap) {
  for (size_t count : {0u, 1u, 2u, 3u, 9u}) {
    SCOPED_TRACE(count);
    {
      std::vector<std::string> expected;
      SmallList<Tracked, 2> list;
      for (size_t i = 0; i < count; ++i) {
        list.emplace_back(Item(i));
        expected.push_back(Item(i));
      }
      ASSERT_EQ(list.size(), count);
      EXPECT_EQ(Texts(list), expected);
      EXPECT_EQ(list.capacity() > 2, count > 2) << "inline while it fits";

      SmallList<Tracked, 2> copy(list);
      EXPECT_EQ(Texts(copy), expected);
      EXPECT_EQ(Texts(list), expected) << "the copied list is untouched";

      SmallList<Tracked, 2> moved(std::move(copy));
      EXPECT_EQ(Texts(moved), expected);
      EXPECT_TRUE(copy.empty());  // NOLINT: a moved-from list is empty and usable
      copy.emplace_back("reused");
      EXPECT_EQ(copy.size(), 1u);

      SmallList<Tracked, 2> assigned;
      assigned.emplace_back("old");
      assigned = std::move(moved);
      EXPECT_EQ(Texts(assigned), expected);
      assigned = list;
      EXPECT_EQ(Texts(assigned), expected);

      const size_t capacity = list.capacity();
      list.clear();
      EXPECT_TRUE(list.empty());
      EXPECT_EQ(list.capacity(), capacity) << "clear keeps the storage";
    }
    EXPECT_EQ(Tracked::live, 0) << "every element destroyed exactly once";
  }
}

TEST(SmallList, GrowingWithAnElementOfItselfCopiesItFirst) {
  {
    SmallList<Tracked, 2> list;
    list.emplace_back(Item(0));
    list.emplace_back(Item(1));
    list.push_back(list.front());  // grows: the argument lives in the storage being replaced
    list.push_back(list.back());
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[2].text, Item(0));
    EXPECT_EQ(list[3].text, Item(0));
    list.pop_back();
    EXPECT_EQ(list.size(), 3u);
    EXPECT_EQ(list.back().text, Item(0));
  }
  EXPECT_EQ(Tracked::live, 0);
}

}  // namespace
