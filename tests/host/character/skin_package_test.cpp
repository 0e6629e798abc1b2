// Part packages: loaded one at a time, cached for the process, merged once per skeleton data, and one
// MERGE_SKIN_COMPLETED when a character's queue runs empty.
#include <gtest/gtest.h>
#include <lua.hpp>

#include "character_fixture.h"
#include "engine/lua/runtime.h"
#include "host/character/skeleton_dynamic_skin_atlas.h"
#include "host/character/skeleton_skin_util.h"
#include "host/net/lzma_sdk.h"
#include "host/script/lua_manager.h"

namespace Common::Utils {
namespace {

using testing::MakeCharacter;
using testing::Model;

// Packages carry their JSON as LZMA-compressed bytes, so the merge code under test has to unpack
// them as it does for real ones.
Bytes Packed(const std::string& json) {
  Bytes b(json.begin(), json.end());
  return LZMASDK::CompressMemoryLZMA(b);
}

// A package bringing front/<category>/<name>; with deform keys for the hat when asked.
std::unique_ptr<SkeletonJsonDataSplit> Package(const std::string& category, const std::string& name, const std::string& slot,
                                               const std::string& deform = "") {
  auto p = std::make_unique<SkeletonJsonDataSplit>();
  // The hat is a mesh because deform keys move vertices. Other slots get an attachment whose path
  // is the part's name, so a test can tell from the path which package supplied what is shown.
  std::string attachment = slot == "hat" ? R"({"type": "mesh", "uvs": [0, 0, 1, 0, 0, 1], "vertices": [0, 0, 4, 0, 0, 4],
                                               "triangles": [0, 1, 2]})"
                                         : R"({"path": ")" + name + R"("})";
  // An empty "default" skin goes along in each package, so the tests can check that merging
  // doesn't put it in place of the model's own.
  p->skinByte = Packed(R"([{"name": "front/)" + category + "/" + name + R"(", "attachments": {")" + slot + R"(": {")" + slot +
                       R"(": )" + attachment + R"(}}}, {"name": "default", "attachments": {}}])");
  if (!deform.empty()) p->animationsDeformByte = Packed(deform);
  return p;
}

// Takes the place of the content server and of the game's Lua side. Loads wait in pending until a
// test answers them, which lets it look at the state between two loads, and a small Lua function
// records each event with the name of its object.
class SkinPackages : public ::testing::Test {
 protected:
  void SetUp() override {
    SkeletonSkinUtil::cacheSkins().clear();
    // Packages are cached for the whole process, so one left by an earlier test would be used
    // without the load that the test is waiting for.
    SkeletonDynamicSkinAtlas::s_dynamicSkinsBuff().clear();
    manager = LuaManager::Instance();
    manager->SetLuaEnv(std::make_unique<engine::lua::Runtime>());
    lua_State* L = manager->LuaEnv()->state();
    // The chunk makes the global events table and returns the handler, which stays on top of the
    // stack. It is handed over from index -1, and the pop afterwards leaves the stack balanced.
    ASSERT_EQ(luaL_dostring(L, "events = {} return function(name, obj) events[#events + 1] = name .. ' ' .. obj.name end"), LUA_OK);
    manager->SetDispathcLuaEventFunc(L, -1);
    lua_pop(L, 1);
  }
  // The manager is a single shared instance, so the environment is dropped here and the next test
  // begins with an empty event list.
  void TearDown() override { manager->SetLuaEnv(nullptr); }
  std::string Events() {
    lua_State* L = manager->LuaEnv()->state();
    luaL_dostring(L, "return table.concat(events, ';')");
    std::string s = lua_tostring(L, -1);
    lua_pop(L, 1);
    return s;
  }
  // Loads answered by the test, in order.
  SkeletonDynamicSkinAtlas* Atlas(engine::skeleton::SkeletonRenderer* sk) {
    auto* a = sk->sceneObject()->AddComponent<SkeletonDynamicSkinAtlas>();
    a->loader = [this](const std::string& key, SkeletonDynamicSkinAtlas&, std::function<void(SkeletonJsonDataSplit*)> done) {
      keys.push_back(key);
      pending.push_back(std::move(done));
    };
    return a;
  }
  void Answer(SkeletonJsonDataSplit* p) {
    ASSERT_FALSE(pending.empty());
    // The callback is taken out of the list before it runs, because finishing one load can start
    // the next, which adds to the same list. Erasing afterwards would work on a list that had
    // changed in the meantime.
    auto done = std::move(pending.front());
    pending.erase(pending.begin());
    done(p);
  }

  engine::Engine eng;
  LuaManager* manager = nullptr;
  std::vector<std::string> keys;
  std::vector<std::function<void(SkeletonJsonDataSplit*)>> pending;
};

// Follows three packages from request to finished look, then reuses them for a second character of
// the same data and for one with data of its own.
TEST_F(SkinPackages, ThreePackagesCompleteOnceAndTheLookFollows) {
  Model model;
  auto* sk = MakeCharacter(model, "cat");
  auto* atlas = Atlas(sk);
  int actions = 0;
  auto d = std::make_shared<SkinData>();
  d->name = "cat";
  d->set_json_data(R"({"jacket": {"p": "p1", "n": "p1", "c": "/wAA/w=="}, "coat": {"p": "p2", "n": "p2"},
                       "hat": {"p": "p3", "n": "p3"}})");
  // p1 is asked for here with an action and again through the description below. It must still be
  // loaded only once.
  atlas->SetDynamicSkin("p1", [&] { ++actions; });
  // The last flag is true this time, so while packages are missing the refresh waits for the queue
  // to empty, and the character has no skin until then.
  SkeletonSkinUtil::RefreshSkin(sk, d, false, false, true, nullptr, true);
  EXPECT_EQ(sk->skeleton()->skin(), nullptr) << "deferred: nothing applied yet";
  EXPECT_EQ(keys.size(), 1u) << "one load at a time; p1 asked twice is queued once";
  auto p1 = Package("jacket", "p1", "body"), p2 = Package("coat", "p2", "body"),
       p3 = Package("hat", "p3", "hat", R"({"idle": {"deform": {"front/hat/p3": {"hat": {"hat": [
          {"time": 0}, {"time": 2, "vertices": [0, 0, 2, 0]}]}}}}})");
  // Each answer lets the next queued package start loading, which is what puts the callback for
  // the following answer into pending.
  Answer(p1.get());
  Answer(p2.get());
  EXPECT_EQ(Events(), "");
  EXPECT_EQ(actions, 0);
  // The queue runs empty only now, so the event and the action given with p1 come once for all
  // three packages, not once for each.
  Answer(p3.get());
  EXPECT_EQ(Events(), "MERGE_SKIN_COMPLETED cat");
  EXPECT_EQ(actions, 1);
  EXPECT_EQ(keys, (std::vector<std::string>{"Assets/Res/Character/WPKAvatar_basic/p1.Asset",
                                            "Assets/Res/Character/WPKAvatar_basic/p2.Asset",
                                            "Assets/Res/Character/WPKAvatar_basic/p3.Asset"}));
  // The deferred refresh ran: the composed skin, the coat over the jacket, the hat from p3.
  ASSERT_TRUE(sk->skeleton()->skin());
  EXPECT_EQ(sk->skeleton()->skin()->GetAttachment(0, "body")->path, "p2");
  EXPECT_TRUE(sk->skeleton()->skin()->GetAttachment(2, "hat"));
  EXPECT_FALSE(model.data->FindSkin("default") != model.data->defaultSkin.get()) << "a package's default skin is not added";
  // The base idle ends at 1 second, and the last deform key in p3 lies at 2.
  EXPECT_FLOAT_EQ(model.data->FindAnimation("idle")->duration, 2) << "deform keys extend the animation";
  EXPECT_EQ(model.data->mergedPackages.size(), 3u);

  // A second character of the same data: merged already, completes at once, no load, nothing appended.
  auto* dog = MakeCharacter(model, "dog");
  auto* dogAtlas = Atlas(dog);
  // Counted beforehand, because merging p3 a second time would add another skin and another deform
  // timeline to the shared data.
  const size_t skins = model.data->skins.size(), timelines = model.data->FindAnimation("idle")->timelines.size();
  dogAtlas->SetDynamicSkin("p3", nullptr);
  EXPECT_EQ(keys.size(), 3u);
  EXPECT_EQ(Events(), "MERGE_SKIN_COMPLETED cat;MERGE_SKIN_COMPLETED dog");
  EXPECT_EQ(model.data->skins.size(), skins);
  EXPECT_EQ(model.data->FindAnimation("idle")->timelines.size(), timelines);

  // Another model's character takes the cached package without loading it.
  Model other;
  auto* pet = MakeCharacter(other, "pet");
  Atlas(pet)->SetDynamicSkin("p1", nullptr);
  EXPECT_EQ(keys.size(), 3u);
  EXPECT_TRUE(other.data->FindSkin("front/jacket/p1"));
  EXPECT_EQ(Events(), "MERGE_SKIN_COMPLETED cat;MERGE_SKIN_COMPLETED dog;MERGE_SKIN_COMPLETED pet");
}

TEST_F(SkinPackages, ABadPackageIsLoggedLeftOutAndTheCharacterStillCompletes) {
  Model model;
  auto* sk = MakeCharacter(model, "cat");
  auto* atlas = Atlas(sk);
  atlas->SetDynamicSkin("bad", nullptr);
  atlas->SetDynamicSkin("good", nullptr);
  // The deform keys name a slot "paw" that the model doesn't have. The skin in the same package is
  // well formed, so finding it in the data afterwards would mean that a part of the package had
  // been merged before the error.
  auto bad = Package("jacket", "bad", "body", R"({"idle": {"deform": {"front/jacket/bad": {"paw": {}}}}})");
  auto good = Package("coat", "good", "body");
  Answer(bad.get());
  // The failed merge must not stop the queue: the good package is still requested, merged and
  // answered with a single event for the character.
  Answer(good.get());
  EXPECT_EQ(Events(), "MERGE_SKIN_COMPLETED cat");
  EXPECT_FALSE(model.data->FindSkin("front/jacket/bad")) << "not half merged";
  EXPECT_TRUE(model.data->FindSkin("front/coat/good"));
  EXPECT_EQ(model.data->mergedPackages, std::vector<std::string>{"good"});
  // A load that fails (no package) still completes.
  atlas->SetDynamicSkin("missing", nullptr);
  Answer(nullptr);
  EXPECT_EQ(Events(), "MERGE_SKIN_COMPLETED cat;MERGE_SKIN_COMPLETED cat");
}

// The pending list still holds the callback after its character is destroyed, as happens when a
// download outlasts the object that asked for it. The late answer must neither send an event nor
// merge into the model's data.
TEST_F(SkinPackages, ADestroyedCharacterIgnoresItsLoad) {
  Model model;
  auto* sk = MakeCharacter(model, "cat");
  Atlas(sk)->SetDynamicSkin("p1", nullptr);
  engine::Object::DestroyImmediate(sk->sceneObject());
  auto p1 = Package("jacket", "p1", "body");
  Answer(p1.get());
  EXPECT_EQ(Events(), "");
  EXPECT_FALSE(model.data->FindSkin("front/jacket/p1"));
}

}  // namespace
}  // namespace Common::Utils
