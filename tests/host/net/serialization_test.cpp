/*
 * Checks the JSON form of a list or dictionary wrapper and the insertion-ordered dictionary behind
 * it. A list travels as one target array; a dictionary travels as two parallel arrays joined by
 * index, and reading them back must give the same pairs in the same order.
 */
#include "host/net/serialization.h"

#include <gtest/gtest.h>

namespace {

using Common::Template::OrderedDictionary;
using Common::Template::Serialization;

TEST(Serialization, ListForm) {
  Serialization<int> s({3, 1, 2});
  EXPECT_EQ(s.ToJson(), R"({"target":[3,1,2]})");
  EXPECT_EQ(Serialization<int>::FromJson(R"({"target":[5,6]})").ToList(), (std::vector<int>{5, 6}));
  // A missing array counts as empty, while a wrong element type or a root that is not an object
  // throws.
  EXPECT_EQ(Serialization<std::string>::FromJson("{}").ToList(), std::vector<std::string>{});
  EXPECT_ANY_THROW(Serialization<int>::FromJson(R"({"target":["x"]})"));
  EXPECT_ANY_THROW(Serialization<int>::FromJson("[1,2]"));
}

TEST(Serialization, DictionaryFormKeepsEnumerationOrder) {
  OrderedDictionary<std::string, std::string> d;
  d.Add("zeta", "Z");
  d.Add("alpha", "A");
  d.Add("mid", "M");
  Serialization<std::string, std::string> s(d);
  EXPECT_EQ(s.ToJson(), R"({"keys":["zeta","alpha","mid"],"values":["Z","A","M"]})");
  const auto back = Serialization<std::string, std::string>::FromJson(s.ToJson()).ToDictionary();
  EXPECT_EQ(back, d);
  std::vector<std::string> order;
  for (const auto& [k, v] : back) order.push_back(k);
  EXPECT_EQ(order, (std::vector<std::string>{"zeta", "alpha", "mid"}));
}

TEST(Serialization, DictionaryReadsTheFirstNPairs) {
  // Pairs stop at the shorter array: three keys and two values give two entries, and c is dropped.
  const auto a = Serialization<std::string, int>::FromJson(R"({"keys":["a","b","c"],"values":[1,2]})").ToDictionary();
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(*a.Find("a"), 1);
  EXPECT_EQ(*a.Find("b"), 2);
  EXPECT_EQ(a.Find("c"), nullptr);
  const auto b = Serialization<int, int>::FromJson(R"({"keys":[1],"values":[10,20,30]})").ToDictionary();
  EXPECT_EQ(b.size(), 1u);
  using IntMap = Serialization<int, int>;
  using NameMap = Serialization<std::string, int>;
  EXPECT_EQ(IntMap::FromJson(R"({"values":[1]})").ToDictionary().size(), 0u);
  EXPECT_THROW(NameMap::FromJson(R"({"keys":["a","a"],"values":[1,2]})"), std::invalid_argument);
}

TEST(Serialization, OrderedDictionaryOperations) {
  OrderedDictionary<int, std::string> d{{3, "c"}, {1, "a"}};
  // Set on an existing key keeps its place and a new key goes last, so the order is 3, 1, 2, 4
  // until 1 is removed.
  d.Set(1, "A");
  d.Set(2, "b");
  d[4] = "d";
  EXPECT_THROW(d.Add(3, "x"), std::invalid_argument);
  EXPECT_TRUE(d.Remove(1));
  EXPECT_FALSE(d.Remove(1));
  std::vector<int> keys;
  for (const auto& [k, v] : d) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<int>{3, 2, 4}));
  EXPECT_EQ(*d.Find(4), "d");
  EXPECT_TRUE(d.ContainsKey(2));
}

}  // namespace
