// The skin description's JSON form and its variant rules.
#include <gtest/gtest.h>

#include "host/character/skin_data.h"

namespace Common::Utils {
namespace {

// Starts from JSON text, so "{}" gives a description with an empty part list. That differs from a
// SkinData that was never given any text.
std::shared_ptr<SkinData> Described(const std::string& json) {
  auto d = std::make_shared<SkinData>();
  d->set_json_data(json);
  return d;
}

// Each row changes a description that starts as "{}" and then compares the exact text, so the
// order of members and the ones left out count as much as the values. In the first row a part is
// asked for but gets no variant, and nothing is written for it.
TEST(SkinData, JsonFormTable) {
  struct Case {
    const char* name;
    std::function<void(SkinData&)> change;
    const char* json;
  } cases[] = {
      {"an empty variant writes nothing", [](SkinData& d) { d.GetPart("jacket", true); }, "{}"},
      {"members in order c, att, p, n; white never written",
       [](SkinData& d) {
         d.SetIndexVlaue("jacket", "j2", "pkg_j2");
         auto p = d.GetPart("jacket", false);
         p->c = ColorBytes{255, 0, 0, 255};
         // Blue is written under att, while the white set on the next line must leave no trace in
         // the text.
         p->SetAttColor("sleeve", engine::Color32(0, 0, 255, 255));
         p->SetAttColor("collar", engine::Color32(255, 255, 255, 255));
         // The edits were made on the part itself, so the list is written out and read in again.
         // The expected text therefore has to survive a full round trip.
         d.set_json_data(SkinData::GetCustomSerializeJson(*d.parts_list()));
       },
       R"({"jacket":{"c":"/wAA/w==","att":{"sleeve":"AAD//w=="},"p":"j2","n":"pkg_j2"}})"},
      {"suit clears jacket and pants",
       [](SkinData& d) {
         d.SetIndexVlaue("jacket", "j1", std::nullopt);
         d.SetIndexVlaue("pants", "p1", std::nullopt);
         // Suit covers what jacket and pants do, so setting it empties both, and parts without a
         // variant are not written.
         d.SetIndexVlaue("suit", "s1", std::nullopt);
       },
       R"({"suit":{"p":"s1"}})"},
      {"jacket clears suit",
       [](SkinData& d) {
         d.SetIndexVlaue("suit", "s1", std::nullopt);
         d.SetIndexVlaue("jacket", "j1", std::nullopt);
       },
       R"({"jacket":{"p":"j1"}})"},
      {"an empty value clears nothing else",
       [](SkinData& d) {
         d.SetIndexVlaue("suit", "s1", std::nullopt);
         // Only a real variant pushes out the suit. Emptying the jacket must leave s1 in place.
         d.SetIndexVlaue("jacket", "", std::nullopt);
       },
       R"({"suit":{"p":"s1"}})"},
      {"an attachment tint set back to white is dropped, and an empty att with it",
       [](SkinData& d) {
         d.SetIndexVlaue("hat", "h", std::nullopt);
         auto p = d.GetPart("hat", false);
         p->SetAttColor("brim", engine::Color32(1, 2, 3, 4));
         // White is the default tint, so setting it removes the brim entry. That was the only one,
         // so att disappears too.
         p->SetAttColor("brim", engine::Color32(255, 255, 255, 255));
         d.set_json_data(SkinData::GetCustomSerializeJson(*d.parts_list()));
       },
       R"({"hat":{"p":"h"}})"},
  };
  for (auto& c : cases) {
    auto d = Described("{}");
    c.change(*d);
    EXPECT_EQ(d->GetLauJsonVlaue(), c.json) << c.name;
  }
}

// Covers reading: how bytes become colours, which defaults stand in for absent members, and which
// calls to set a variant are turned down.
TEST(SkinData, ReadingAndVariantRules) {
  auto d = Described(R"({"pants": {"p": "p1", "n": "pk", "c": "AQIDBA==", "att": {"leg": "BQYHCA=="}}, "hat": {"p": ""}})");
  auto pants = d->GetPart("pants", false);
  ASSERT_TRUE(pants);
  EXPECT_EQ(*pants->c, (ColorBytes{1, 2, 3, 4}));
  EXPECT_EQ(pants->n, "pk");
  EXPECT_NEAR(pants->GetAttColor("leg").r, 5 / 255.f, 1e-6);
  EXPECT_EQ(pants->GetAttColor("arm"), engine::Color::white);
  // A part with an empty "p" is present in the text but reports no variant, the same as a part
  // that has none.
  EXPECT_EQ(d->GetIndexVlaue("hat"), std::nullopt);
  EXPECT_EQ(d->GetIndexVlaue("pants"), "p1");
  // The same variant again: false, and the package name stays.
  EXPECT_FALSE(d->SetIndexVlaue("pants", "p1", "other"));
  EXPECT_EQ(d->GetPart("pants", false)->n, "pk");
  // Missing "c" reads as opaque white.
  auto w = Described(R"({"a": {"p": "x"}})");
  EXPECT_EQ(*w->GetPart("a", false)->c, (ColorBytes{255, 255, 255, 255}));
  EXPECT_FALSE(w->GetPart("a", false)->att);
  // Null text: no parts, and nothing set.
  SkinData none;
  EXPECT_EQ(none.parts_list(), nullptr);
  EXPECT_FALSE(none.SetIndexVlaue("a", "x", std::nullopt));
  EXPECT_THROW(none.GetLauJsonVlaue(), std::runtime_error);
  none.set_json_data("");
  EXPECT_FALSE(none.json_data());
  // A null variant is turned down even though d does have a pants part.
  EXPECT_FALSE(d->SetIndexVlaue("pants", std::nullopt, std::nullopt));
}

}  // namespace
}  // namespace Common::Utils
