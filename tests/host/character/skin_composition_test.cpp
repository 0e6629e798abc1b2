// Composing skins from descriptions: tints, order, the cache, the facing of the animation.
#include <gtest/gtest.h>

#include "character_fixture.h"
#include "engine/skeleton/skeleton_geometry.h"
#include "host/character/skeleton_dynamic_skin_atlas.h"
#include "host/character/skeleton_skin_util.h"

namespace Common::Utils {
namespace {

using testing::MakeCharacter;
using testing::Model;

// Gives a fresh description on each call, so a test can dress several characters without one
// description's changes showing in another.
std::shared_ptr<SkinData> Described(const std::string& name, const std::string& json) {
  auto d = std::make_shared<SkinData>();
  d->name = name;
  d->set_json_data(json);
  return d;
}

// The engine is declared before the model, so it is built first and destroyed last, around
// everything the tests make.
class SkinComposition : public ::testing::Test {
 protected:
  // The cache is static. A skin composed by an earlier test would otherwise be returned in place
  // of a new one, and the size checks would start from the wrong count.
  void SetUp() override { SkeletonSkinUtil::cacheSkins().clear(); }
  engine::Engine eng;
  Model model;
};

// Follows two routes a tint can take. The body's colour ends up on an attachment in the composed
// skin, while the hair's goes to the skin's palette, where the attachment tint wins over the part
// tint. In both cases the model's data is shared by all its characters, so a colour written there
// would show on each of them.
TEST_F(SkinComposition, TintsGoToACopyOrThePaletteAndLeaveTheSharedDataAlone) {
  auto* sk = MakeCharacter(model, "cat");
  // jacket red; hair with an attachment tint under "hair_bang" for its path "hair_bang_b".
  auto d = Described("cat", R"({"jacket": {"p": "j1", "c": "/wAA/w=="},
                                "hair": {"p": "h1", "c": "AAAA/w==", "att": {"hair_bang": "AP8A/w=="}}})");
  // Without repacking the composed skin is called "newSkin", and with the last flag false it is
  // applied before the call returns.
  SkeletonSkinUtil::RefreshSkin(sk, d, false, false, true, nullptr, false);
  auto& skin = *sk->skeleton()->skin();
  EXPECT_EQ(skin.name(), "newSkin");
  auto* body = skin.GetAttachment(0, "body");
  ASSERT_TRUE(body);
  EXPECT_EQ(body->path, "jacket");
  EXPECT_EQ(body->color, engine::Color(1, 0, 0, 1));
  EXPECT_EQ(model.data->FindSkin("front/jacket/j1")->GetAttachment(0, "body")->color, engine::Color::white)
      << "the attachment every character shares keeps its colour";
  ASSERT_TRUE(skin.PaletteColor("hair"));
  EXPECT_EQ(*skin.PaletteColor("hair"), engine::Color(0, 1, 0, 1));
  // What a drawable gets: the body's vertices red.
  engine::skeleton::SkeletonGeometry g;
  sk->AppendGeometry(g);
  ASSERT_FALSE(g.batches.empty());
  EXPECT_EQ(g.batches[0].slot, 0);
  // A batch holds a position in the index list, not a vertex number, so the vertex is reached in
  // two steps: firstIndex selects an index, and that index selects the vertex.
  EXPECT_EQ(g.vertices[g.indices[g.batches[0].firstIndex]].color, engine::Color(1, 0, 0, 1));

  // A second character of the same model in blue keeps its own, and the first stays red.
  auto* dog = MakeCharacter(model, "dog");
  SkeletonSkinUtil::RefreshSkin(dog, Described("dog", R"({"jacket": {"p": "j1", "c": "AAD//w=="}})"), false, false, true,
                                nullptr, false);
  EXPECT_EQ(dog->skeleton()->skin()->GetAttachment(0, "body")->color, engine::Color(0, 0, 1, 1));
  EXPECT_EQ(sk->skeleton()->skin()->GetAttachment(0, "body")->color, engine::Color(1, 0, 0, 1));
}

// Calls the composing step directly, without the cache or the animation, first with parts the
// model has and then with parts that only a package could bring.
TEST_F(SkinComposition, OrderMissingVariantsAndPackageRequests) {
  auto* sk = MakeCharacter(model, "cat");
  PartMap parts = SkinData::Parse(R"({"jacket": {"p": "j1"}, "coat": {"p": "c1"}, "hair": {"p": "h1"},
                                      "shoes": {"p": "gone"}})");
  auto skin = SkeletonSkinUtil::SkinArray2Skin(sk, parts, false);
  ASSERT_TRUE(skin);
  EXPECT_EQ(skin->GetAttachment(0, "body")->path, "coat") << "the part visited later wins";
  ASSERT_TRUE(skin->PaletteColor("hair"));
  EXPECT_EQ(*skin->PaletteColor("hair"), engine::Color::white) << "no attachment tints: the part tint";
  // Four parts leave two entries. Coat replaces jacket under the same slot and name, hair is the
  // second, and shoes has neither a skin nor a package name to request.
  EXPECT_EQ(skin->entries().size(), 2u) << "a missing variant without a package is left out";

  std::vector<std::string> requested;
  auto* atlas = sk->sceneObject()->AddComponent<SkeletonDynamicSkinAtlas>();
  // The loader notes the key but never calls done, so the first load stays open. That holds pkg_b
  // back in the queue and lets the test see that only pkg_a was requested.
  atlas->loader = [&](const std::string& key, SkeletonDynamicSkinAtlas&, std::function<void(SkeletonJsonDataSplit*)>) {
    requested.push_back(key);
  };
  PartMap missing = SkinData::Parse(R"({"jacket": {"p": "j9", "n": "pkg_a"}, "hat": {"p": "h9", "n": "pkg_b"}})");
  // No skin is returned while both parts are missing, yet both packages have been queued by the
  // call. The one being loaded stays in the queue as well.
  EXPECT_FALSE(SkeletonSkinUtil::SkinArray2Skin(sk, missing, false));
  EXPECT_EQ(atlas->m_loadingQueue, (std::vector<std::string>{"pkg_a", "pkg_b"}));
  EXPECT_EQ(requested, (std::vector<std::string>{"Assets/Res/Character/WPKAvatar_basic/pkg_a.Asset"}))
      << "packages load one at a time";
}

// The same description is shown from the back, the front and the back again. That gives two cache
// entries, one for each facing, and the third refresh must find the first one.
TEST_F(SkinComposition, CacheKeysPerFacingAndTheAnimationTurnsWithTheView) {
  auto* sk = MakeCharacter(model, "cat");
  auto d = Described("cat", R"({"jacket": {"p": "j1"}})");
  SkeletonSkinUtil::RefreshSkin(sk, d, true, true, false, nullptr, false);
  EXPECT_EQ(sk->state()->GetCurrent(0)->animation->name, "B_walk");
  EXPECT_EQ(sk->skeleton()->skin()->GetAttachment(0, "body")->path, "jacket_b");
  EXPECT_EQ(sk->skeleton()->skin()->name(), "Repacked skin");
  // Kept so that the later comparison is by identity: an equal skin composed anew would not pass.
  auto back = sk->skeleton()->skin();
  SkeletonSkinUtil::RefreshSkin(sk, d, false, true, false, nullptr, false);
  EXPECT_EQ(sk->state()->GetCurrent(0)->animation->name, "walk");
  EXPECT_EQ(SkeletonSkinUtil::cacheSkins().size(), 2u);
  SkeletonSkinUtil::RefreshSkin(sk, d, true, true, false, nullptr, false);
  EXPECT_EQ(sk->skeleton()->skin(), back) << "the cached composition, not a new one";
  EXPECT_EQ(SkeletonSkinUtil::cacheSkins().size(), 2u);

  // Only a leading "B_" marks the back view.
  sk->state()->SetAnimation(0, "CLIMB_UP", true);
  SkeletonSkinUtil::RefreshSkin(sk, d, true, true, false, nullptr, false);
  EXPECT_EQ(sk->state()->GetCurrent(0)->animation->name, "B_CLIMB_UP");
  SkeletonSkinUtil::RefreshSkin(sk, d, false, true, false, nullptr, false);
  EXPECT_EQ(sk->state()->GetCurrent(0)->animation->name, "CLIMB_UP");
  EXPECT_EQ(SkeletonSkinUtil::FrontAnimationName("CLIMB_UP"), "CLIMB_UP");

  // Nothing on track 0 to turn: an error for the caller.
  sk->state()->ClearTracks();
  EXPECT_THROW(SkeletonSkinUtil::RefreshSkin(sk, d, true, true, false, nullptr, false), std::runtime_error);
}

TEST_F(SkinComposition, TintKeysStripOnlyTheTrailingBackMark) {
  EXPECT_EQ(engine::skeleton::TintKeyOfPath("hair_bang_b"), "hair_bang");
  EXPECT_EQ(engine::skeleton::TintKeyOfPath("hair_bang"), "hair_bang");
  // The leading "b_" belongs to the name and stays; only the "_b" at the end is cut.
  EXPECT_EQ(engine::skeleton::TintKeyOfPath("b_arm_b"), "b_arm");
}

}  // namespace
}  // namespace Common::Utils

namespace Common::Utils {
namespace {

// Follows the separator slots from their names to the drawing orders of the parts they cut the
// skeleton into.
TEST_F(SkinComposition, SeparatedPartsTakeTheirOrdersAndAMissingNameIsAnError) {
  auto* sk = MakeCharacter(model, "cat");
  // In the setup pose "hat" shows nothing and "body" the default body: only body is separated.
  SkeletonSkinUtil::RefreshSeparatorSlot(sk, std::vector<std::vector<std::string>>{{"hat", "", "body"}, {"nope"}});
  ASSERT_EQ(sk->separatorSlots, std::vector<int>{0});
  auto* srs = sk->sceneObject()->AddComponent<engine::skeleton::SkeletonRenderSeparator>();
  // One separator slot makes two parts, but only one renderer is added by hand. The mask of 4 on
  // the second shows that the setting is carried over to it.
  srs->AddPartsRenderer()->renderingLayerMask = 4;
  // The part before the first separator takes the order under "other", here 10, and the part that
  // starts at the body slot takes the one under "body", here 30.
  SkeletonSkinUtil::RefreshSeparatorSlotOrder(sk, srs, sk, {{"other", 10}, {"body", 30}});
  ASSERT_EQ(srs->partsRenderers.size(), 2u);
  EXPECT_EQ(srs->partsRenderers[0]->sortingOrder, 10);
  EXPECT_EQ(srs->partsRenderers[1]->sortingOrder, 30);
  EXPECT_EQ(srs->partsRenderers[1]->renderingLayerMask, 4u);
  // Leaving out "body" makes its lookup throw, so the map must hold an order for the separated
  // slot as well as "other".
  EXPECT_THROW(SkeletonSkinUtil::RefreshSeparatorSlotOrder(sk, srs, sk, {{"other", 10}}), std::out_of_range);
  srs->SetEnabled(false);
  SkeletonSkinUtil::RefreshSeparatorSlotOrder(sk, srs, sk, {{"other", 7}, {"body", 30}});
  EXPECT_EQ(sk->sortingOrder, 7) << "without an enabled separator the skeleton's own mesh takes \"other\"";
}

}  // namespace
}  // namespace Common::Utils
