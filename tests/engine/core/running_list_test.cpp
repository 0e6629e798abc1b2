// The list of enabled components a frame hook steps: order, removal and addition during the walk.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/running_list.h"

namespace {

struct Item {
  int id;
};

TEST(RunningList, StepsInOrderAndTakesChangesMadeDuringTheWalk) {
  engine::RunningList<Item> list;
  Item a{1}, b{2}, c{3}, d{4};
  list.Add(&a), list.Add(&b), list.Add(&c);
  list.Add(&a);  // listed already: once
  std::vector<int> stepped;
  list.ForEach([&](Item& i) {
    stepped.push_back(i.id);
    if (i.id == 1) list.Remove(&b);  // gone before its step: not stepped
    if (i.id == 3) list.Add(&d);     // added during the walk: stepped in it
  });
  EXPECT_EQ(stepped, (std::vector<int>{1, 3, 4}));
  stepped.clear();
  list.ForEach([&](Item& i) { stepped.push_back(i.id); });
  EXPECT_EQ(stepped, (std::vector<int>{1, 3, 4})) << "the hole is closed, nothing else moved";
  list.Remove(&a);
  list.Add(&b);
  stepped.clear();
  list.ForEach([&](Item& i) { stepped.push_back(i.id); });
  EXPECT_EQ(stepped, (std::vector<int>{3, 4, 2}));
}

}  // namespace
