#include "host/common/ordered_map.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Common::Utils::OrderedMap;

TEST(OrderedMap, KeepsInsertionOrderAcrossTheIndexThreshold) {
  OrderedMap<int> m;
  for (int i = 0; i < 100; ++i) EXPECT_TRUE(m.TryEmplace("k" + std::to_string(99 - i), i));
  EXPECT_FALSE(m.TryEmplace("k50", -1));
  ASSERT_EQ(m.size(), 100u);
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(m.at(static_cast<size_t>(i)).first, "k" + std::to_string(99 - i));
    ASSERT_NE(m.Find("k" + std::to_string(99 - i)), nullptr);
    EXPECT_EQ(*m.Find("k" + std::to_string(99 - i)), i);
  }
  EXPECT_EQ(*m.Find("k50"), 49);
  m.InsertOrAssign("k50", 7);
  EXPECT_EQ(*m.Find("k50"), 7);
  m.InsertOrAssign("new", 8);
  EXPECT_EQ(m.at(100).first, "new");
  EXPECT_TRUE(m.Erase("k99"));
  EXPECT_FALSE(m.Erase("k99"));
  EXPECT_EQ(m.at(0).first, "k98");
  EXPECT_EQ(m.Find("k99"), nullptr);
  EXPECT_EQ(*m.Find("new"), 8);
  OrderedMap<int> copy = m;
  EXPECT_EQ(*copy.Find("k0"), 99);
  for (int i = 0; i < 98; ++i) m.Erase("k" + std::to_string(i));  // shrinks back under the threshold
  EXPECT_EQ(m.size(), 2u);
  EXPECT_EQ(*m.Find("k98"), 1);
  EXPECT_EQ(*m.Find("new"), 8);
  EXPECT_EQ(copy.size(), 100u);
}

}  // namespace
