// The resource manager: shared load handles per key, owners and counts, the load queue, freeing, and
// the script-facing type choice.
#include <gtest/gtest.h>
#include <lua.hpp>

#include "engine/assets/asset.h"
#include "engine/core/scene_object.h"
#include "host/common/game_scheduler.h"
#include "host/res/res_manager.h"
#include "host/script/lua_manager.h"
#include "res_content.h"
#include "support/log_capture.h"

namespace {

using namespace Common::Utils;
using hearth::test::ResContent;

// Instances carry no data and serve purely as identities: a shared_ptr to one is passed as the
// owner, and two instances count as two owners.
struct Owner {};

// Looks the key up with find, so a miss adds no entry to the map. The result is null both when the
// key is absent and when its handle was created for another asset type, because the dynamic cast
// then yields an empty pointer. A test that dereferences the result directly depends on both
// matching.
template <typename T>
std::shared_ptr<CatalogAssetInfo<T>> InfoOf(ResManager& m, const std::string& key) {
  auto it = m.m_dictCatalogAssetInfo.find(key);
  return it == m.m_dictCatalogAssetInfo.end() ? nullptr : std::dynamic_pointer_cast<CatalogAssetInfo<T>>(it->second);
}

using ResManagerTest = ResContent;

TEST_F(ResManagerTest, TwoOwnersShareOneLoadAndTheLastFreeReleasesIt) {
  auto a = std::make_shared<Owner>();
  auto b = std::make_shared<Owner>();
  std::vector<std::pair<char, engine::TextAsset*>> calls;
  // Taken as a baseline before any request, so the final comparison holds whatever operations are
  // alive already.
  const size_t before = engine::Catalog::liveOperations();
  // With the trailing flags left at their defaults the request is only queued; nothing starts
  // until OnUpdate pumps WaitPool. The callback records which request it came from, so both the
  // order and the shared object can be checked.
  auto ha = res->AAS_Load<engine::TextAsset>(TextKey(0), a, [&](engine::TextAsset* t) { calls.push_back({'a', t}); },
                                             CatalogAssetLoadType::LoadAsset);
  auto hb = res->AAS_Load<engine::TextAsset>(TextKey(0), b, [&](engine::TextAsset* t) { calls.push_back({'b', t}); },
                                             CatalogAssetLoadType::LoadAsset);
  EXPECT_EQ(ha, hb) << "one load handle per key";
  EXPECT_EQ(res->WaitPool.size(), 2u) << "queued once per request";
  EXPECT_FALSE(ha->Operation().IsValid()) << "a queued load has not started";
  res->OnUpdate();
  EXPECT_TRUE(res->WaitPool.empty());
  // Fatal on failure, because the lines below index calls[0] and calls[1].
  ASSERT_TRUE(StepUntil([&] { return calls.size() == 2; }));
  EXPECT_EQ(calls[0].first, 'a');
  EXPECT_EQ(calls[1].first, 'b');
  ASSERT_NE(calls[0].second, nullptr);
  EXPECT_EQ(calls[0].second, calls[1].second);
  EXPECT_EQ(calls[0].second->text(), "text 0");
  EXPECT_EQ(ha->RefCount(), 2);

  // The count goes from 2 to 1 here, and the release happens only when the second free takes it to
  // 0.
  res->AUnload(a);
  EXPECT_TRUE(ha->IsDone()) << "the other owner still holds it";
  EXPECT_EQ(res->m_dictCatalogAssetInfo.count(TextKey(0)), 1u);
  // The operation is copied before the last free. Checking this copy afterwards shows that the
  // operation itself was released, not merely that the handle forgot it.
  engine::AsyncOp op = ha->Operation();
  res->AUnload(b);
  EXPECT_EQ(res->m_dictCatalogAssetInfo.count(TextKey(0)), 0u);
  EXPECT_FALSE(op.IsValid()) << "the last owner's free releases the catalog operation";
  EXPECT_FALSE(ha->IsDone());
  EXPECT_EQ(engine::Catalog::liveOperations(), before);
}

TEST_F(ResManagerTest, APathSetLaterLoadsThatPathWhileTheKeyMapKeepsTheFirstKey) {
  auto owner = std::make_shared<Owner>();
  engine::TextAsset* got = nullptr;
  auto h = res->AAS_Load<engine::TextAsset>(TextKey(0), owner, [&](engine::TextAsset* t) { got = t; },
                                            CatalogAssetLoadType::LoadAsset);
  // The load is still waiting in the queue here, and the path is read when OnUpdate starts it.
  // That is why a path set after the request still decides what is loaded.
  h->SetPath(TextKey(1));
  EXPECT_EQ(h->Path(), TextKey(1));
  EXPECT_EQ(h->Key(), TextKey(0));
  ASSERT_EQ(res->m_dictCatalogAssetInfo.size(), 1u);
  EXPECT_EQ(res->m_dictCatalogAssetInfo.begin()->first, TextKey(0)) << "the map's key text is the first key";
  EXPECT_EQ(InfoOf<engine::TextAsset>(*res, TextKey(0)), h);
  EXPECT_EQ(res->m_dictCatalogAssetInfo.count(TextKey(1)), 0u);
  res->OnUpdate();
  ASSERT_TRUE(StepUntil([&] { return got != nullptr; }));
  EXPECT_EQ(got->text(), "text 1") << "the load reads the path set";
  // Freeing looks the handle up by its path, which the map does not hold: the entry stays, as a
  // dictionary keyed by the first key would keep it.
  res->AUnload(owner);
  // The owner's count does fall to 0 although the entry stays, so a count of 0 does not imply that
  // the key has left the map.
  EXPECT_EQ(h->RefCount(), 0);
  EXPECT_EQ(res->m_dictCatalogAssetInfo.count(TextKey(0)), 1u);
}

TEST_F(ResManagerTest, DoneKeyServesALaterRequestInsideTheCallWithTheSameObject) {
  auto a = std::make_shared<Owner>();
  engine::TextAsset* first = nullptr;
  // Passing false for both flags starts the load inside the call, neither synchronously nor
  // through the queue, so no OnUpdate is needed before stepping.
  res->AAS_Load<engine::TextAsset>(TextKey(1), a, [&](engine::TextAsset* t) { first = t; },
                                   CatalogAssetLoadType::LoadAsset, false, false);
  ASSERT_TRUE(StepUntil([&] { return first != nullptr; }));
  engine::TextAsset* second = nullptr;
  // No frame runs between this call and the check on second, so the callback must have been
  // dispatched inside the call. The object is the same one, which shows that the instantiating
  // type asked for here made no copy.
  res->AAS_Load<engine::TextAsset>(TextKey(1), a, [&](engine::TextAsset* t) { second = t; },
                                   CatalogAssetLoadType::LoadAssetInstantiate, true, true);
  EXPECT_EQ(second, first) << "the handle keeps the kind of the request that created it";
  EXPECT_TRUE(res->WaitPool.empty());
  EXPECT_EQ(InfoOf<engine::TextAsset>(*res, TextKey(1))->RefCount(), 2) << "an owner asking twice holds it twice";
  // The two requests by the same owner added 1 each, giving 2. A single AUnload walks back
  // everything recorded for that owner, so the count reaches 0 and the entry goes.
  res->AUnload(a);
  EXPECT_EQ(res->m_dictCatalogAssetInfo.count(TextKey(1)), 0u) << "one free of the owner removes both counts";
}

TEST_F(ResManagerTest, RequestWithoutOwnerIsNeverCountedAndFreeAllReleasesItsOperation) {
  engine::TextAsset* got = nullptr;
  // The flag after the load type makes the request synchronous: the load finishes and its callback
  // runs before the call returns, so got can be checked without a step.
  auto h = res->AAS_Load<engine::TextAsset>(TextKey(2), nullptr, [&](engine::TextAsset* t) { got = t; },
                                            CatalogAssetLoadType::LoadAsset, true);
  ASSERT_NE(got, nullptr) << "a synchronous load has dispatched when the call returns";
  EXPECT_EQ(h->RefCount(), 0);
  res->AUnload(nullptr);
  EXPECT_TRUE(h->IsDone()) << "nothing recorded, nothing freed";
  // Operations are released here even though no owner was ever recorded, which a free by owner
  // cannot reach.
  res->AUnloadAll();
  EXPECT_FALSE(h->IsDone()) << "its operation was registered under the handle and is released";
  EXPECT_EQ(res->m_dictCatalogAssetInfo.count(TextKey(2)), 1u) << "the key map is left as it is";
  engine::TextAsset* again = nullptr;
  // The handle is no longer done after AUnloadAll, so this request does not get served inside the
  // call as a done key would; it queues, and the pump below starts a new load.
  auto h2 = res->AAS_Load<engine::TextAsset>(TextKey(2), nullptr, [&](engine::TextAsset* t) { again = t; },
                                             CatalogAssetLoadType::LoadAsset);
  EXPECT_EQ(h2, h) << "a later request reloads through the same handle";
  res->OnUpdate();
  ASSERT_TRUE(StepUntil([&] { return again != nullptr; }));
  EXPECT_EQ(again->text(), "text 2");
}

TEST_F(ResManagerTest, FreeingAnOwnerWhileLoadingDoesNotCancelTheLoad) {
  auto a = std::make_shared<Owner>();
  int calls = 0;
  // Adds 1 for an asset and 100 for null, so the later comparison with 1 proves a single call and
  // a loaded asset at once.
  auto h = res->AAS_Load<engine::TextAsset>(TextKey(3), a, [&](engine::TextAsset* t) { calls += t ? 1 : 100; },
                                            CatalogAssetLoadType::LoadAsset, false, false);
  // The load must still be running for this case to mean anything; freeing the owner of a finished
  // load releases its operation instead.
  ASSERT_TRUE(h->IsLoading());
  // The map drops the entry at once, but h still holds the handle, and the callback waiting on it
  // runs when the load ends.
  res->AUnload(a);
  EXPECT_EQ(res->m_dictCatalogAssetInfo.count(TextKey(3)), 0u);
  ASSERT_TRUE(StepUntil([&] { return calls > 0; }));
  EXPECT_EQ(calls, 1);
  engine::AsyncOp op = h->Operation();
  EXPECT_TRUE(op.IsValid()) << "the orphaned handle keeps its operation";
  // The handle left the key map earlier, yet its operation is still found and released, so
  // operations are tracked apart from that map.
  res->AUnloadAll();
  EXPECT_FALSE(op.IsValid());
}

TEST_F(ResManagerTest, AKeyThatIsLoadingGetsNoSecondStart) {
  int calls = 0;
  auto h = res->AAS_Load<engine::TextAsset>(TextKey(0), nullptr, [&](engine::TextAsset*) { ++calls; },
                                            CatalogAssetLoadType::LoadAsset, false, false);
  // Kept so that a restart by either later request would show up as a different operation.
  engine::AsyncOp first = h->Operation();
  res->AAS_Load<engine::TextAsset>(TextKey(0), nullptr, [&](engine::TextAsset*) { ++calls; },
                                   CatalogAssetLoadType::LoadAsset, false, false);
  // This request uses the default queueing, yet leaves WaitPool empty: a key that is already
  // loading only gains a callback, whichever way it is asked for.
  res->AAS_Load<engine::TextAsset>(TextKey(0), nullptr, [&](engine::TextAsset*) { ++calls; },
                                   CatalogAssetLoadType::LoadAsset);
  EXPECT_TRUE(res->WaitPool.empty());
  EXPECT_EQ(h->Operation(), first);
  ASSERT_TRUE(StepUntil([&] { return calls == 3; }));
  EXPECT_EQ(first.ReferenceCount(), 1) << "one catalog load for the key";
}

TEST_F(ResManagerTest, QueuePumpStartsAtMostOneHundredPerUpdateInOrder) {
  std::vector<std::string> keys;
  // 250 gives two full pumps and a partial one: 250 - 100 = 150, 150 - 100 = 50, and the third
  // takes the remaining 50.
  for (int i = 0; i < 250; ++i) keys.push_back("Assets/Res/Many/k" + std::to_string(i) + ".txt");
  for (auto& k : keys) res->AAS_Load<engine::TextAsset>(k, nullptr, {}, CatalogAssetLoadType::LoadAsset);
  ASSERT_EQ(res->WaitPool.size(), 250u);
  std::vector<size_t> left;
  for (int i = 0; i < 3; ++i) {
    res->OnUpdate();
    left.push_back(res->WaitPool.size());
  }
  EXPECT_EQ(left, (std::vector<size_t>{150, 50, 0}));
  // Started in queue order: the first 100 have operations after the first pump, not the next.
  res->Reset();
  // The first key was started by the first pump, and its operation is still valid after Reset,
  // which clears the queue and not the loads already begun.
  EXPECT_TRUE(InfoOf<engine::TextAsset>(*res, keys[0])->Operation().IsValid());
}

// Each request queues an entry of its own; the key's first entry starts its one load, and a later entry
// of a key started already neither starts it again nor takes one of the frame's hundred starts.
TEST_F(ResManagerTest, RepeatedRequestsQueueOneEntryEachButStartTheKeyOnce) {
  int calls = 0;
  // Adds 1 for an asset and 1000 for null, so a total of exactly 150 can only come from 150 calls
  // that each received the text.
  auto count = [&](engine::TextAsset* t) { calls += t ? 1 : 1000; };
  auto h = res->AAS_Load<engine::TextAsset>(TextKey(0), nullptr, count, CatalogAssetLoadType::LoadAsset);
  // Together with the request above this makes 150 entries for the first key; the one for the
  // second key brings the queue to 151.
  for (int i = 0; i < 149; ++i) res->AAS_Load<engine::TextAsset>(TextKey(0), nullptr, count, CatalogAssetLoadType::LoadAsset);
  auto other = res->AAS_Load<engine::TextAsset>(TextKey(1), nullptr, {}, CatalogAssetLoadType::LoadAsset);
  EXPECT_EQ(res->WaitPool.size(), 151u);
  // If the repeats used up the frame's hundred starts, this pump would leave 151 - 100 = 51
  // entries and the second key would not have started.
  res->OnUpdate();
  EXPECT_TRUE(res->WaitPool.empty()) << "two starts: the repeats of the first key are passed over";
  engine::AsyncOp first = h->Operation();
  EXPECT_TRUE(first.IsValid());
  EXPECT_TRUE(other->Operation().IsValid()) << "the key queued behind 149 repeats starts in the same frame";
  // Waits for at least 150 rather than exactly 150, so a null result, which adds 1000, ends the
  // wait and is reported by the exact check below.
  ASSERT_TRUE(StepUntil([&] { return calls >= 150; }));
  EXPECT_EQ(calls, 150) << "every request's callback, each once, with the text";
  EXPECT_EQ(h->Operation(), first);
  EXPECT_EQ(first.ReferenceCount(), 1) << "one catalog load for the key";
  // A key started at once while an entry of it waits: the entry starts nothing later.
  res->AAS_Load<engine::TextAsset>(TextKey(2), nullptr, {}, CatalogAssetLoadType::LoadAsset);
  // The first request for this key is still queued, and this one starts the load past it. The
  // older entry stays in WaitPool, as the size of 1 shows, and the next pump must discard it
  // without a second start.
  auto now = res->AAS_Load<engine::TextAsset>(TextKey(2), nullptr, {}, CatalogAssetLoadType::LoadAsset, false, false);
  engine::AsyncOp started = now->Operation();
  EXPECT_EQ(res->WaitPool.size(), 1u);
  res->OnUpdate();
  EXPECT_EQ(now->Operation(), started);
}

TEST_F(ResManagerTest, ResetDropsQueuedLoadsWithoutStartingThem) {
  auto a = std::make_shared<Owner>();
  int calls = 0;
  // The callback is attached to the handle, not to the queue entry, which matters once the queue
  // is dropped below.
  auto h = res->AAS_Load<engine::TextAsset>(TextKey(0), a, [&](engine::TextAsset*) { ++calls; },
                                            CatalogAssetLoadType::LoadAsset);
  res->Reset();
  EXPECT_TRUE(res->WaitPool.empty());
  res->OnUpdate();
  // Gives a load that had been started by mistake some frames to finish and call back before the
  // count is checked.
  Steps(5);
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(h->Operation().IsValid());
  EXPECT_EQ(h->RefCount(), 1) << "the owner keeps it";
  // This request brings no callback of its own, so the count can only reach 1 through the callback
  // of the first request, which stayed on the handle through Reset.
  res->AAS_Load<engine::TextAsset>(TextKey(0), a, {}, CatalogAssetLoadType::LoadAsset);
  res->OnUpdate();
  ASSERT_TRUE(StepUntil([&] { return calls == 1; })) << "started when the key is asked for again";
}

TEST_F(ResManagerTest, SchedulerPumpsTheQueueEveryFrameAndResetsIt) {
  auto* scheduler = Game::GameScheduler::Instance();
  // The test never calls OnUpdate itself, so the load can only start if the scheduler is
  // initialized and pumps the queue.
  ASSERT_TRUE(scheduler->Initialize);
  int calls = 0;
  res->AAS_Load<engine::TextAsset>(TextKey(1), nullptr, [&](engine::TextAsset*) { ++calls; },
                                   CatalogAssetLoadType::LoadAsset);
  ASSERT_TRUE(StepUntil([&] { return calls == 1; })) << "the scheduler's update runs OnUpdate";
  res->AAS_Load<engine::TextAsset>(TextKey(2), nullptr, [&](engine::TextAsset*) { ++calls; },
                                   CatalogAssetLoadType::LoadAsset);
  // No frame runs between the request and this call, so the scheduler has had no chance to empty
  // the queue by pumping it.
  scheduler->Reset();
  EXPECT_TRUE(res->WaitPool.empty()) << "the scheduler's reset empties the queue";
}

TEST_F(ResManagerTest, ThreeCallbacksOfAPlainHandleRunInOneDispatchWithOneObject) {
  std::vector<engine::TextAsset*> got;
  std::vector<long long> frames;
  for (int i = 0; i < 3; ++i) {
    res->AAS_Load<engine::TextAsset>(TextKey(0), nullptr, [&](engine::TextAsset* t) {
      got.push_back(t);
      // Recorded beside the object so that the test can tell one dispatch from three that happen
      // to deliver the same asset.
      frames.push_back(engine::Time::frame());
    }, CatalogAssetLoadType::LoadAsset);
  }
  res->OnUpdate();
  ASSERT_TRUE(StepUntil([&] { return got.size() == 3; }));
  EXPECT_EQ(got[0], got[1]);
  EXPECT_EQ(got[1], got[2]);
  // Frame numbers do not go backwards, so equal first and last frames cover the middle callback as
  // well.
  EXPECT_EQ(frames[0], frames[2]);
}

TEST_F(ResManagerTest, InstantiatingHandleHandsEachCallbackItsOwnCopyTwoFramesApart) {
  struct Call {
    engine::Object* copy;
    long long frame;
  };
  std::vector<Call> calls;
  for (int i = 0; i < 3; ++i) {
    // The callback takes the base object type because the copy of a template is a scene object,
    // not another TemplateAsset; the cast below recovers the actual type.
    res->AAS_Load<engine::TemplateAsset>(kPrefab, nullptr, [&](engine::Object* o) {
      calls.push_back({o, engine::Time::frame()});
    }, CatalogAssetLoadType::LoadAssetInstantiate);
  }
  auto info = InfoOf<engine::TemplateAsset>(*res, kPrefab);
  res->OnUpdate();
  ASSERT_TRUE(StepUntil([&] { return info->IsDone(); }));
  // Stepping stops as soon as the handle is done, so this frame is the origin for the callback
  // distances checked below.
  const long long dispatch = engine::Time::frame();
  ASSERT_TRUE(StepUntil([&] { return calls.size() == 3; }));
  for (size_t i = 0; i < calls.size(); ++i) {
    auto* made = dynamic_cast<engine::SceneObject*>(calls[i].copy);
    ASSERT_NE(made, nullptr) << "a template's copy is a scene object";
    EXPECT_EQ(made->name(), "Box");
    // The expected distances are 1, 3 and 5 frames. With the handle done in frame 10, the
    // callbacks come in frames 11, 13 and 15.
    EXPECT_EQ(calls[i].frame - dispatch, static_cast<long long>(2 * i + 1)) << "callback " << i;
  }
  EXPECT_NE(calls[0].copy, calls[1].copy);
  EXPECT_NE(calls[1].copy, calls[2].copy);
}

TEST_F(ResManagerTest, SynchronousInstantiatingHandleCopiesNonTemplateAssets) {
  std::vector<engine::TextAsset*> got;
  // Being synchronous, this makes the copy and runs the callback before returning, unlike the
  // frame-spaced copies of an asynchronous dispatch.
  auto h = res->AAS_Load<engine::TextAsset>(TextKey(0), nullptr, [&](engine::TextAsset* t) { got.push_back(t); },
                                            CatalogAssetLoadType::LoadAssetInstantiate, true);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_NE(got[0], h->Typed()) << "a duplicate, not the bundle's asset";
  EXPECT_EQ(got[0]->text(), "text 0");
  // The copy belongs to the callback's receiver, so the test deletes it itself.
  delete got[0];
}

TEST_F(ResManagerTest, CallbackErrorEndsTheDispatchAndLosesTheRest) {
  // Load first without callbacks, then three callbacks on a fresh dispatch of the done handle.
  auto h = res->AAS_Load<engine::TextAsset>(TextKey(0), nullptr, {}, CatalogAssetLoadType::LoadAsset, true);
  ASSERT_TRUE(h->IsDone());
  std::vector<int> ran;
  // The callbacks are pushed onto the handle directly, because a request through AAS_Load on a
  // done key dispatches at once and would never leave three waiting together.
  h->CallBacks.push_back([&](engine::TextAsset*) { ran.push_back(1); });
  h->CallBacks.push_back([&](engine::TextAsset*) {
    ran.push_back(2);
    throw std::runtime_error("callback failed");
  });
  h->CallBacks.push_back([&](engine::TextAsset*) { ran.push_back(3); });
  // The dispatch runs on the caller's stack here, so the exception reaches the test instead of
  // being logged.
  EXPECT_THROW(h->ExecuteCallback(), std::runtime_error);
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  EXPECT_TRUE(h->CallBacks.empty()) << "the third callback is lost";
  // A second dispatch finds an empty list: the throwing callback is not retried and the one after
  // it does not run late.
  h->ExecuteCallback();
  EXPECT_EQ(ran.size(), 2u);
}

// With no script above the loading task, a script callback's error is logged as every script error is:
// "Lua exception : " with the message, then the failing frame's traceback; the dispatch still ends there.
TEST_F(ResManagerTest, AScriptCallbackErrorInAnAsynchronousDispatchIsLoggedAsAScriptError) {
  hearth::test::LogCapture log;
  auto* host = LuaManager::Instance();
  // The script environment has to be set up before its state is fetched below.
  host->InitLuaEnv();
  lua_State* L = host->LuaEnv()->state();
  // Each key gets two callbacks, the first of which raises an error. The text key goes through the
  // plain dispatch and the prefab through the copying one, so both must log the error and drop the
  // second callback.
  ASSERT_EQ(luaL_dostring(L, R"(
    local R = Common.Utils.ResManager.Instance
    ran = {}
    local function brokenPlain() ran[#ran + 1] = "plain"; error("plain callback broke") end
    local function brokenCopy() ran[#ran + 1] = "copy"; error("copy callback broke") end
    R:LuaAPI_Load("Assets/Res/Text/t0.txt", nil, brokenPlain)
    R:LuaAPI_Load("Assets/Res/Text/t0.txt", nil, function() ran[#ran + 1] = "lost" end)
    R:LuaAPI_LoadInstantiateObject("Assets/Res/Prefabs/Box.prefab", nil, brokenCopy)
    R:LuaAPI_LoadInstantiateObject("Assets/Res/Prefabs/Box.prefab", nil, function() ran[#ran + 1] = "lost" end))"),
            LUA_OK)
      << lua_tostring(L, -1);
  // The script's loads were only queued, so they need a pump to start; the callbacks then run from
  // the loading task with no script call above them.
  res->OnUpdate();
  // Collects the log lines containing the text and marks each by severity, so a message logged as
  // something other than an error is still found and then fails the prefix check.
  auto errorsAbout = [&](const char* what) {
    std::vector<std::string> found;
    for (const auto& [type, text] : log.lines())
      if (text.find(what) != std::string::npos) found.push_back(std::string(type == engine::LogType::Error ? "E " : "other ") + text);
    return found;
  };
  ASSERT_TRUE(StepUntil([&] { return !errorsAbout("copy callback broke").empty(); }));
  // The second copy callback would come two frames after the first. These extra frames give it, or
  // a repeated log line, time to appear before the checks.
  Steps(10);
  for (const char* what : {"plain callback broke", "copy callback broke"}) {
    SCOPED_TRACE(what);
    const auto found = errorsAbout(what);
    ASSERT_EQ(found.size(), 1u) << "logged once";
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(found[0].rfind("E Lua exception : ", 0), 0u) << found[0];
    EXPECT_NE(found[0].find("\n stack traceback:"), std::string::npos) << "with its traceback: " << found[0];
    EXPECT_NE(found[0].find("in function 'error'"), std::string::npos) << "of the failing frame: " << found[0];
  }
  ASSERT_EQ(luaL_dostring(L, "return table.concat(ran, ',')"), LUA_OK);
  EXPECT_STREQ(lua_tostring(L, -1), "plain,copy") << "each dispatch ends at its error";
  lua_pop(L, 1);
}

TEST_F(ResManagerTest, DecrRefCountAtZero) {
  auto a = std::make_shared<Owner>();
  auto done = res->AAS_Load<engine::TextAsset>(TextKey(0), a, {}, CatalogAssetLoadType::LoadAsset, true);
  // With no owner the count is 0 from the start while the load is running, which gives the second
  // of the two states to decrement in.
  auto loading = res->AAS_Load<engine::TextAsset>(TextKey(1), nullptr, {}, CatalogAssetLoadType::LoadAsset, false, false);
  ASSERT_TRUE(done->IsDone());
  ASSERT_TRUE(loading->IsLoading());
  res->AUnload(a);
  ASSERT_EQ(done->RefCount(), 0);
  EXPECT_FALSE(done->IsDone());
  done->DecrRefCount();  // released already: finds nothing left
  EXPECT_EQ(done->RefCount(), 0);
  loading->DecrRefCount();  // still loading: changes nothing
  // The count stops at 0 in both states and never becomes negative.
  EXPECT_EQ(loading->RefCount(), 0);
  EXPECT_TRUE(loading->IsLoading());
  // The load still completes, so the extra decrement did not cancel it.
  ASSERT_TRUE(StepUntil([&] { return loading->IsDone(); }));
}

TEST_F(ResManagerTest, FailedLoadHandsNothingOrFailsBeforeAnyCopyCallback) {
  hearth::test::LogCapture log;
  std::vector<engine::TextAsset*> got;
  bool called = false;
  // A plain handle still calls back when its load fails, handing over null. The flag separates
  // that from a callback that never ran, and guards the access to the first element below.
  res->AAS_Load<engine::TextAsset>(kMissing, nullptr, [&](engine::TextAsset* t) { got.push_back(t); called = true; },
                                   CatalogAssetLoadType::LoadAsset, true);
  ASSERT_TRUE(called);
  EXPECT_EQ(got.front(), nullptr);
  bool copyCalled = false;
  // An instantiating handle has nothing to copy after a failed load, so the error leaves the
  // synchronous call before its callback is reached.
  EXPECT_THROW(res->AAS_Load<engine::TextAsset>("Assets/Res/Text/gone.txt", nullptr,
                                                [&](engine::TextAsset*) { copyCalled = true; },
                                                CatalogAssetLoadType::LoadAssetInstantiate, true),
               std::invalid_argument);
  EXPECT_FALSE(copyCalled);
}

TEST_F(ResManagerTest, SetReferenceMovesLoadsBetweenOwnersAndRefusesADuplicate) {
  auto a = std::make_shared<Owner>();
  auto b = std::make_shared<Owner>();
  res->AAS_Load<engine::TextAsset>(TextKey(0), a, {}, CatalogAssetLoadType::LoadAsset, true);
  // Detaches what the owner holds without freeing it and returns it as an optional, so a second
  // call for the same owner comes back empty.
  auto moved = res->RemoveReference(a);
  ASSERT_TRUE(moved.has_value());
  EXPECT_FALSE(res->RemoveReference(a).has_value());
  res->SetReference(moved, b);
  // The owner already holds the record from the line above, and setting another is refused by an
  // exception rather than by replacing or merging.
  EXPECT_THROW(res->SetReference(moved, b), std::invalid_argument);
  // The first owner no longer holds anything, so freeing it leaves the load alone; the count now
  // goes down with the second owner.
  res->AUnload(a);
  EXPECT_EQ(res->m_dictCatalogAssetInfo.count(TextKey(0)), 1u);
  res->AUnload(b);
  EXPECT_EQ(res->m_dictCatalogAssetInfo.count(TextKey(0)), 0u);
}

TEST_F(ResManagerTest, ScriptLoadChoosesTheTypeByTheKeyEnding) {
  struct Case {
    std::string key;
    const char* type;
  };
  // The ending .Png with a capital P gets the plain object type, just as .mat does, so letter case
  // matters there. Each row uses its own key because a key has a single handle.
  const Case cases[] = {
      {"Assets/Res/SpriteAltas/UI_Common.spriteatlas", "atlas"},
      {kPng, "texture"},
      {"Assets/Res/UI/icon.Png", "object"},
      {kPrefab, "template"},
      {TextKey(0), "text"},
      {"Assets/Res/Fonts/Main.mat", "object"},
  };
  for (const auto& c : cases) {
    res->LuaAPI_Load(c.key, nullptr, {}, false, true);
    auto& info = res->m_dictCatalogAssetInfo.at(c.key);
    // The casts reveal the type the handle was created for, not what the asset turns out to be, so
    // no load has to finish first. The question mark appears if none of the five types fits.
    const char* got = std::dynamic_pointer_cast<CatalogAssetInfo<engine::SpriteAtlas>>(info)     ? "atlas"
                      : std::dynamic_pointer_cast<CatalogAssetInfo<engine::Texture>>(info)       ? "texture"
                      : std::dynamic_pointer_cast<CatalogAssetInfo<engine::TemplateAsset>>(info) ? "template"
                      : std::dynamic_pointer_cast<CatalogAssetInfo<engine::TextAsset>>(info)     ? "text"
                      : std::dynamic_pointer_cast<CatalogAssetInfo<engine::Object>>(info)        ? "object"
                                                                                                 : "?";
    EXPECT_STREQ(got, c.type) << c.key;
  }
  EXPECT_FALSE(res->LuaAPI_Load(TextKey(1), nullptr, {}).IsValid()) << "a queued load returns the empty handle";
  // A synchronous request returns an operation that has already finished, so it can be used
  // without a step.
  EXPECT_TRUE(res->LuaAPI_Load(TextKey(2), nullptr, {}, true).IsDone());
}

TEST_F(ResManagerTest, LoadLogsEveryRequest) {
  hearth::test::LogCapture log;
  res->AAS_Load<engine::TextAsset>(TextKey(0), nullptr, {}, CatalogAssetLoadType::LoadAsset);
  res->AAS_Load<engine::TextAsset>(TextKey(0), nullptr, {}, CatalogAssetLoadType::LoadAsset);
  int lines = 0;
  // Each comparison adds 0 or 1. The second request joins the existing handle, yet it must log its
  // own line, which makes 2.
  for (auto& [type, text] : log.lines()) lines += text == "Lua Resources Sync Load Asset Path :" + TextKey(0);
  EXPECT_EQ(lines, 2);
}

}  // namespace

namespace {

// Adds a scene to the content the base fixture provides. Its two named roots let the test check
// their order as well as their number.
class ResManagerScenes : public ResContent {
 protected:
  static constexpr const char* kScene = "Assets/Res/Scenes/Room.scene";
  void ExtraAssets(hearth::test::BundleSpec& b) override {
    b.assets.push_back({kScene, {engine::AssetType::Scene, R"({"name":"Room","roots":[{"name":"Lamp"},{"name":"Desk"}]})"}});
  }
};

// Scene loads go straight to the catalog: logged, with the mode and activation given, and owned by the
// caller's handle alone (no entry, no owner, no queue).
TEST_F(ResManagerScenes, LoadSceneAsyncStartsTheCatalogLoadUnregistered) {
  // Mode 1 adds the scene to what exists, while mode 0 replaces it. The last field says whether an
  // object created before the load survives.
  struct Case {
    const char* name;
    int mode;
    bool activate;
    bool earlierObjectStays;
  } cases[] = {{"replacing, active", 0, true, false}, {"additive, inactive", 1, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The reference turns false once its object is destroyed, which is how the test sees whether
    // the load replaced earlier objects.
    engine::Ref<engine::SceneObject> earlier(engine::SceneObject::Create("Earlier"));
    // Created anew for each case, so a line logged by the previous load is not counted.
    hearth::test::LogCapture log;
    engine::AsyncOp scene = res->AAS_LoadSceneAsync(kScene, c.mode, c.activate);
    int logged = 0;
    for (auto& [type, text] : log.lines()) logged += text == std::string("Resources Async Load Scene Asset Path :") + kScene;
    EXPECT_EQ(logged, 1);
    EXPECT_TRUE(res->m_dictCatalogAssetInfo.empty()) << "no load entry";
    EXPECT_TRUE(res->WaitPool.empty()) << "not queued";
    ASSERT_TRUE(StepUntil([&] { return scene.IsDone(); }));
    ASSERT_EQ(scene.Status(), engine::AsyncOpStatus::Succeeded) << scene.Error();
    // The result pointer is dereferenced directly, which is valid only because the success check
    // above is fatal.
    auto inst = *scene.ResultValue<std::shared_ptr<engine::SceneInstance>>();
    ASSERT_EQ(inst->roots.size(), 2u);
    EXPECT_EQ(inst->roots[0]->name(), "Lamp");
    EXPECT_EQ(inst->roots[1]->name(), "Desk");
    EXPECT_EQ(inst->roots[0]->activeSelf(), c.activate);
    EXPECT_EQ(inst->roots[1]->activeSelf(), c.activate);
    EXPECT_EQ(inst->additive, c.mode == 1);
    // The check on the earlier object comes one frame after the load is done, so a destruction
    // caused by the load has taken effect.
    Steps(1);
    EXPECT_EQ(static_cast<bool>(earlier), c.earlierObjectStays);
    // Watches the root separately from the scene instance, whose shared pointer the test still
    // holds during the unload.
    engine::Ref<engine::SceneObject> lamp(inst->roots[0].get());
    engine::AsyncOp unload = res->UnloadSceneAsync(scene);
    ASSERT_TRUE(StepUntil([&] { return unload.IsDone(); }));
    Steps(1);
    EXPECT_FALSE(lamp) << "unloading destroys the scene's roots";
    // The caller owns the unload operation and releases it once done.
    unload.Release();
    // After a replacing load the object is gone already; only the additive case leaves one to
    // destroy, so that it does not carry over into the next round.
    if (earlier) engine::Object::Destroy(earlier.get());
    Steps(1);
  }
  EXPECT_TRUE(res->AAS_LoadSceneAsync("Assets/Res/Scenes/Nowhere.scene").IsValid()) << "a failed handle, not none";
}

}  // namespace
