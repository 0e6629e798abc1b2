// The sample's character and pet, read from the content tree as `hearth pack` bundles them: dressed from
// the sample's skin descriptions, front and back, and taking the part package from the content server.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/assets/bundle.h"
#include "engine/assets/bundle_file.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/skeleton/skeleton_asset.h"
#include "host/character/skeleton_dynamic_skin_atlas.h"
#include "host/character/skeleton_skin_util.h"
#include "pack/manifest.h"

namespace Common::Utils {
namespace {

// Reads in binary so that the bytes reach the bundle unchanged. A file that can't be opened gives
// an empty string, not an error.
std::string Read(const std::string& key) {
  std::ifstream in(std::string(HEARTH_SOURCE_DIR) + "/content/" + key, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each key serves both as the path below the content folder and as the asset's name in the bundle,
// so the tests load by the same string they packed. The bundle is built and opened in memory, and
// the expectations name the key or the reason when a step fails.
std::unique_ptr<engine::Bundle> BundleOf(const std::vector<std::string>& keys) {
  engine::BundleWriter w;
  for (auto& k : keys) {
    auto type = hearth::pack::AssetTypeOfFile(k);
    EXPECT_TRUE(type) << k;
    EXPECT_TRUE(w.Add(k, static_cast<engine::AssetType>(*type), Read(k))) << k;
  }
  std::string why;
  auto file = engine::BundleFile::FromMemory(w.Build(), 0, why);
  EXPECT_TRUE(file) << why;
  return std::make_unique<engine::Bundle>(std::move(file), "test.bundle");
}

// One cat is dressed three times, from the front, from the back and then with a part that needs a
// package, and a dog follows from the same bundle. The steps build on each other: the last front
// view must also turn the animation back from B_walk to walk.
TEST(SampleCharacter, DressedFrontAndBackAndTakesThePartPackage) {
  engine::Engine eng;
  // Both caches are static and outlive a test, so entries left by an earlier one could stand in
  // for the skins and packages under test.
  SkeletonSkinUtil::cacheSkins().clear();
  SkeletonDynamicSkinAtlas::s_dynamicSkinsBuff().clear();
  const std::string dir = "Assets/Res/Character/";
  auto characters = BundleOf({dir + "Cat/cat.skeleton", dir + "Cat/cat.atlas", dir + "Dog/dog.skeleton", dir + "Dog/dog.atlas"});
  // The green jacket's files go into a bundle of their own, so the cat can get them only through
  // the loader set further down.
  auto parts = BundleOf({dir + "WPKAvatar_basic/jacket_green.Asset", dir + "WPKAvatar_basic/jacket_green.atlas"});
  std::string why;
  // The cast gives null both when the load fails and when the asset has another type, so one
  // assertion covers the two cases, with the load's message in why.
  auto* catAsset = dynamic_cast<engine::skeleton::SkeletonDataAsset*>(
      characters->LoadAsset(dir + "Cat/cat.skeleton", engine::ResultType::SkeletonData, why));
  ASSERT_TRUE(catAsset) << why;
  auto* dogAsset = dynamic_cast<engine::skeleton::SkeletonDataAsset*>(
      characters->LoadAsset(dir + "Dog/dog.skeleton", engine::ResultType::SkeletonData, why));
  ASSERT_TRUE(dogAsset) << why;
  auto descs = nlohmann::json::parse(Read(dir + "skins.json"));

  auto* cat = engine::SceneObject::Create("cat")->AddComponent<engine::skeleton::SkeletonAnimation>();
  cat->animationName = "walk";
  cat->SetSkeletonDataAsset(catAsset);
  auto desc = std::make_shared<SkinData>();
  desc->name = "cat";
  desc->set_json_data(descs["cat"].get<std::string>());
  // The first flag picks the view, false for the front. The second asks for a repacked skin, which
  // is why the jacket is expected to have a region on a page of its own.
  SkeletonSkinUtil::RefreshSkin(cat, desc, false, true, false, nullptr, false);
  auto jacket = cat->skeleton()->FindSlot("jacket")->attachment;
  ASSERT_TRUE(jacket);
  EXPECT_EQ(jacket->path, "jacket_red");
  ASSERT_TRUE(jacket->region) << "the repacked skin shows its own page";
  EXPECT_EQ(jacket->atlas->name, "Repacked skin");
  auto* hat = cat->skeleton()->FindSlot("hat")->attachment.get();
  // The green channel is stored as a byte: 0xcc is 204, and 204 / 255 is 0.8.
  EXPECT_NEAR(hat->color.g, 0xcc / 255.f, 1e-5) << "the hat's tint";
  // The description is unchanged and only the view flag differs, so the paths ending in _b and the
  // B_walk animation come from the facing alone.
  SkeletonSkinUtil::RefreshSkin(cat, desc, true, true, false, nullptr, false);
  EXPECT_EQ(cat->skeleton()->FindSlot("jacket")->attachment->path, "jacket_red_b");
  EXPECT_EQ(cat->skeleton()->FindSlot("head")->attachment->path, "head_b");
  EXPECT_EQ(cat->state()->GetCurrent(0)->animation->name, "B_walk");

  // The green jacket is in no skin of the data: its package comes from the content server.
  auto* catAtlas = cat->sceneObject()->AddComponent<SkeletonDynamicSkinAtlas>();
  // This loader calls done before it returns. The package is therefore available within
  // RefreshSkin, and the checks can follow without stepping the engine.
  catAtlas->loader = [&](const std::string& key, SkeletonDynamicSkinAtlas&, std::function<void(SkeletonJsonDataSplit*)> done) {
    std::string e;
    auto* p = dynamic_cast<SkeletonJsonDataSplit*>(parts->LoadAsset(key, engine::ResultType::SkinPackage, e));
    EXPECT_TRUE(p) << e;
    done(p);
  };
  auto green = std::make_shared<SkinData>();
  green->name = "cat_green";
  green->set_json_data(descs["cat_green"].get<std::string>());
  SkeletonSkinUtil::RefreshSkin(cat, green, false, true, false, nullptr, false);
  EXPECT_EQ(cat->skeleton()->FindSlot("jacket")->attachment->path, "jacket_green");
  EXPECT_EQ(cat->skeleton()->FindSlot("hat")->attachment->path, "beret");
  EXPECT_EQ(cat->state()->GetCurrent(0)->animation->name, "walk");
  // Read after the merge, because deform keys that end later than the animation would lengthen it.
  EXPECT_FLOAT_EQ(catAsset->data()->FindAnimation("walk")->duration, 0.8f);
  // The package's deform keys move the jacket while walking.
  for (int i = 0; i < 24; ++i) eng.Step();
  EXPECT_EQ(cat->skeleton()->FindSlot("jacket")->deform.size(), 8u);

  // The dog gets no loader, so its collar and hat have to be found in the skins of its own data.
  auto* dog = engine::SceneObject::Create("dog")->AddComponent<engine::skeleton::SkeletonAnimation>();
  dog->animationName = "idle";
  dog->SetSkeletonDataAsset(dogAsset);
  auto dogDesc = std::make_shared<SkinData>();
  dogDesc->name = "dog";
  dogDesc->set_json_data(descs["dog"].get<std::string>());
  SkeletonSkinUtil::RefreshSkin(dog, dogDesc, false, true, false, nullptr, false);
  EXPECT_EQ(dog->skeleton()->FindSlot("collar")->attachment->path, "collar_gold");
  EXPECT_EQ(dog->skeleton()->FindSlot("hat")->attachment->path, "bow");
}

}  // namespace
}  // namespace Common::Utils
