// Destroying many siblings and roots: every one goes, those that stay keep their order, hooks see
// consistent lists, and behaviours destroyed before their start never start.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace {

using namespace engine;

// Destroys objects in bulk, in awkward orders and at random, and checks that child and root lists
// stay gapless, in order and in agreement with each object's index. Destroy only queues an object
// and FlushDestroyed removes what is queued, while DestroyImmediate acts at once. The tests call
// FlushDestroyed and RunStarts themselves instead of stepping frames. Starts and SiblingWatcher
// record into static members, which outlive a test, so they are reset before each measured part.
struct Starts : Behaviour {
  static inline int started = 0;
  void Start() override { ++started; }
};

// Records, when destroyed, how many children its parent has and whether they are all alive and in place.
struct SiblingWatcher : Behaviour {
  static inline std::vector<int> seenCounts;
  static inline bool consistent = true;
  // Runs while the object is still in its parent's list, so the count includes the object itself.
  void OnDestroy() override {
    Transform* parent = sceneObject()->transform()->parent();
    if (!parent) return;
    seenCounts.push_back(parent->childCount());
    const auto& list = parent->children();
    // Checks each entry from both sides: the child must name this parent and its own position, and
    // GetChild must agree with the list.
    for (size_t i = 0; i < list.size(); ++i)
      if (!list[i] || list[i]->parent() != parent || list[i]->GetSiblingIndex() != static_cast<int>(i) ||
          parent->GetChild(static_cast<int>(i)) != list[i])
        consistent = false;
  }
};

std::vector<std::string> ChildNames(const Transform* t) {
  std::vector<std::string> names;
  for (const Transform* c : t->children()) names.push_back(c->sceneObject()->name());
  return names;
}

TEST(WorldDestroy, HundredThousandChildrenGoAndSurvivorsKeepTheirOrder) {
  Engine e;
  World& world = World::Current();
  constexpr int kChildren = 100000;
  SceneObject* parent = SceneObject::Create("parent");
  std::vector<SceneObject*> children;
  for (int i = 0; i < kChildren; ++i) {
    SceneObject* c = SceneObject::Create(std::to_string(i));
    c->AddComponent<Starts>();
    c->transform()->SetParent(parent->transform(), false);
    children.push_back(c);
  }
  ASSERT_EQ(parent->transform()->childCount(), kChildren);
  Starts::started = 0;
  // Every odd child, oldest first (the worst order for a list that shifts its tail), before any start.
  std::vector<Ref<SceneObject>> survivors;
  for (int i = 0; i < kChildren; ++i) {
    if (i % 2) Object::Destroy(children[static_cast<size_t>(i)]);
    else survivors.emplace_back(children[static_cast<size_t>(i)]);
  }
  world.FlushDestroyed();
  // The 50,000 even children plus the parent make 50,001.
  EXPECT_EQ(world.sceneObjectCount(), static_cast<size_t>(kChildren / 2 + 1));
  Transform* p = parent->transform();
  ASSERT_EQ(p->childCount(), kChildren / 2);
  for (int k = 0; k < kChildren / 2; ++k) {
    Transform* c = p->GetChild(k);
    ASSERT_NE(c, nullptr);
    // Child k of the thinned list was number 2k at first: position 3 holds "6".
    ASSERT_EQ(c->sceneObject()->name(), std::to_string(2 * k)) << "at " << k;
    ASSERT_EQ(c->GetSiblingIndex(), k);
  }
  // Runs after the flush, so the 50,000 behaviours destroyed while waiting for their start must
  // not be called.
  world.RunStarts();
  EXPECT_EQ(Starts::started, kChildren / 2) << "a destroyed behaviour started, or a survivor did not";

  // The parent takes the rest with it.
  Object::Destroy(parent);
  world.FlushDestroyed();
  EXPECT_EQ(world.sceneObjectCount(), 0u);
  for (auto& s : survivors) EXPECT_EQ(s.get(), nullptr);
  EXPECT_EQ(world.activeScene().rootCount(), 0);
}

TEST(WorldDestroy, ManyRootsGoAndTheRestKeepTheirOrder) {
  Engine e;
  World& world = World::Current();
  constexpr int kRoots = 100000;
  std::vector<SceneObject*> roots;
  for (int i = 0; i < kRoots; ++i) roots.push_back(SceneObject::Create(std::to_string(i)));
  for (int i = 0; i < kRoots; ++i)
    if (i % 3 == 0) Object::Destroy(roots[static_cast<size_t>(i)]);
  world.FlushDestroyed();
  const auto& left = world.activeScene().roots();
  // Of the indices 0 to 99,999, every third from 0 goes: (100000 + 2) / 3 = 33,334, which leaves
  // 66,666.
  ASSERT_EQ(left.size(), static_cast<size_t>(kRoots - (kRoots + 2) / 3));
  size_t k = 0;
  for (int i = 0; i < kRoots; ++i) {
    if (i % 3 == 0) continue;
    ASSERT_EQ(left[k]->name(), std::to_string(i));
    ++k;
  }
  EXPECT_EQ(roots[1]->transform()->GetSiblingIndex(), 0);
  // 99,999 is a multiple of 3 and went, so 99,998 is the last root left.
  EXPECT_EQ(roots[kRoots - 2]->transform()->GetSiblingIndex(), static_cast<int>(left.size()) - 1);
  world.LoadScene("Next");
  EXPECT_EQ(world.sceneObjectCount(), 0u);
}

TEST(WorldDestroy, HooksSeeTheListWithoutTheSiblingsAlreadyGone) {
  Engine e;
  World& world = World::Current();
  SceneObject* parent = SceneObject::Create("parent");
  std::vector<SceneObject*> children;
  for (int i = 0; i < 5; ++i) {
    SceneObject* c = SceneObject::Create(std::to_string(i));
    c->AddComponent<SiblingWatcher>();
    c->transform()->SetParent(parent->transform(), false);
    children.push_back(c);
  }
  SiblingWatcher::seenCounts.clear();
  SiblingWatcher::consistent = true;
  for (int i : {0, 2, 1}) Object::Destroy(children[static_cast<size_t>(i)]);
  world.FlushDestroyed();
  // Each hook counts itself but not the siblings destroyed before it, so five children give 5,
  // then 4, then 3.
  EXPECT_EQ(SiblingWatcher::seenCounts, (std::vector<int>{5, 4, 3}));
  EXPECT_TRUE(SiblingWatcher::consistent);
  EXPECT_EQ(ChildNames(parent->transform()), (std::vector<std::string>{"3", "4"}));
}

// Random re-parenting, reordering and destroying against a plain model of the child lists: holes and
// stale index hints must never show.
TEST(WorldDestroy, ListsMatchAModelUnderRandomEdits) {
  Engine e;
  World& world = World::Current();
  // A fixed seed repeats the same edits on each run, so the step number in a failure can be
  // reached again.
  std::mt19937 rng(18022);
  constexpr int kParents = 3;
  std::vector<SceneObject*> parents;
  std::vector<std::vector<SceneObject*>> model(kParents);
  for (int i = 0; i < kParents; ++i) parents.push_back(SceneObject::Create("p" + std::to_string(i)));
  int made = 0;
  // Needs a non-empty list, since a remainder by zero is undefined; the callers check for that
  // first.
  auto pick = [&](int p) -> size_t { return rng() % model[static_cast<size_t>(p)].size(); };
  for (int step = 0; step < 4000; ++step) {
    const int p = static_cast<int>(rng() % kParents);
    auto& list = model[static_cast<size_t>(p)];
    const unsigned op = rng() % 6;
    // Two of six outcomes create a child, and so does any outcome on an empty list, which keeps
    // the branches below from picking out of nothing.
    if (op <= 1 || list.empty()) {
      SceneObject* c = SceneObject::Create("c" + std::to_string(made++));
      c->transform()->SetParent(parents[static_cast<size_t>(p)]->transform(), false);
      list.push_back(c);
    } else if (op == 2) {
      // Deferred destroys of a few, flushed together.
      std::vector<SceneObject*> gone;
      for (int n = 0; n < 3 && !list.empty(); ++n) {
        const size_t at = pick(p);
        gone.push_back(list[at]);
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
      }
      for (SceneObject* g : gone) Object::Destroy(g);
      world.FlushDestroyed();
    } else if (op == 3) {
      const size_t at = pick(p);
      SceneObject* c = list[at];
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
      Object::DestroyImmediate(c);
    } else if (op == 4) {
      const size_t at = pick(p);
      SceneObject* c = list[at];
      // Drawn before the erase, so it can equal the shortened size. With four entries and to = 3,
      // three remain and the insert goes to the end, which is index 3, the value SetSiblingIndex
      // gets.
      const int to = static_cast<int>(rng() % list.size());
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
      list.insert(list.begin() + to, c);
      c->transform()->SetSiblingIndex(to);
    } else {
      const size_t at = pick(p);
      SceneObject* c = list[at];
      // The offset is 1 or 2, never 0 modulo 3: from parent 2 it gives 0 or 1.
      const int q = (p + 1 + static_cast<int>(rng() % (kParents - 1))) % kParents;  // another parent
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
      model[static_cast<size_t>(q)].push_back(c);
      c->transform()->SetParent(parents[static_cast<size_t>(q)]->transform(), false);
    }
    if (step % 7 != 0) continue;  // reads between edits close the holes; let some build up
    for (int i = 0; i < kParents; ++i) {
      Transform* t = parents[static_cast<size_t>(i)]->transform();
      const auto& expected = model[static_cast<size_t>(i)];
      // The size is asserted first, so that GetChild below is not asked for a missing position.
      ASSERT_EQ(t->childCount(), static_cast<int>(expected.size())) << "step " << step;
      for (size_t k = 0; k < expected.size(); ++k) {
        ASSERT_EQ(t->GetChild(static_cast<int>(k)), expected[k]->transform()) << "step " << step;
        ASSERT_EQ(expected[k]->transform()->GetSiblingIndex(), static_cast<int>(k)) << "step " << step;
      }
    }
  }
}

}  // namespace
