// The UI canvas from the built-in template, and the debug switch letting every log line through.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "host/common/game_define.h"
#include "host/boot/game_entry.h"
#include "support/log_capture.h"
#include "support/test_support.h"

namespace {

using namespace engine;

// The canvas is asked for inside a running Engine with the fixture package set, so the first call
// has to build it from the template, and the later calls are compared by pointer with that first
// result. GameDefine is used through static calls, so Reset runs before the engine starts and
// again at the end to keep one test's canvas out of the next.
TEST(UICanvas, IsBuiltOnceFromTheTemplateAndSurvivesSceneChanges) {
  Application::SetPackageFolder(HEARTH_FIXTURES "/package");
  Game::GameDefine::Reset();
  Engine e{EngineOptions{1.0 / 60, true}};
  SceneObject* canvas = Game::GameDefine::UICanvas();
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->name(), "UICanvas");
  EXPECT_EQ(canvas->transform()->parent(), nullptr) << "at the root of the scene";
  EXPECT_EQ(canvas->transform()->localPosition(), Vector3::zero);
  EXPECT_EQ(canvas->transform()->localScale(), Vector3::one);
  EXPECT_NE(canvas->transform()->FindDeep("UIContent"), nullptr) << "the template's children came along";
  EXPECT_EQ(Game::GameDefine::UICanvas(), canvas) << "stored, not built again";
  World::Current().LoadScene("next");
  // One frame runs after the load, so the lookup by name tests an object that has lived through
  // the change of scene.
  e.Step();
  EXPECT_EQ(SceneObject::Find("UICanvas"), canvas) << "kept across a scene change";
  EXPECT_EQ(Game::GameDefine::UICanvas(), canvas);
  // A canvas that outlives scene changes has to be destroyed by hand, and Reset then lets go of
  // what GameDefine had stored.
  Object::DestroyImmediate(canvas);
  Game::GameDefine::Reset();
}

TEST(UICanvas, AnObjectOfThatNameIsUsedAsItIs) {
  hearth::test::TempDir emptyPackage;
  Application::SetPackageFolder(emptyPackage.str());  // no template: only the scene can supply it
  Game::GameDefine::Reset();
  Engine e{EngineOptions{1.0 / 60, true}};
  SceneObject* mine = SceneObject::Create("UICanvas");
  EXPECT_EQ(Game::GameDefine::UICanvas(), mine);
  // From here on neither source is left: the scene object is gone and the package folder is empty.
  // The next call must give null and log an error, not hand out the stored pointer to a destroyed
  // object.
  Object::DestroyImmediate(mine);
  hearth::test::LogCapture log;
  EXPECT_EQ(Game::GameDefine::UICanvas(), nullptr) << "gone, and no template to build one";
  EXPECT_FALSE(log.Errors().empty());
  Game::GameDefine::Reset();
}

TEST(DebugSwitch, OnLetsEveryLineThrough) {
  hearth::test::TempDir package;
  std::filesystem::copy(HEARTH_FIXTURES "/package", package.path(), std::filesystem::copy_options::recursive);
  // This has to follow the copy, because a recursive copy without an overwrite option fails on a
  // file that already exists. Writing into the temporary copy leaves the shared fixture as it was.
  hearth::test::WriteFile(package.path() / "aa/version.txt", "version = { app_ver = '1.2.3', lynx = 'qix', }");
  Application::SetPackageFolder(package.str());
  Game::GameDefine::Reset();
  // Starting from the strictest setting used here makes the later check meaningful: only the
  // start-up steps can have lowered the filter to Log.
  Log::SetFilter(LogType::Error);
  {
    Engine e{EngineOptions{1.0 / 60, true}};
    SceneObject::Create("entry")->AddComponent<::GameEntry>();
    e.Step();
    e.Step();
    EXPECT_TRUE(Game::GameDefine::VersionInfo::IsCheat());
    EXPECT_EQ(Log::Filter(), LogType::Log);
    // The capture begins after the start-up frames, so just the two lines written below are
    // counted.
    hearth::test::LogCapture log;
    Log::Info("an information line");
    Log::Warning("a warning line");
    ASSERT_EQ(log.lines().size(), 2u) << "information and warnings pass with the switch on";
    EXPECT_EQ(log.lines()[0].second, "an information line");
    EXPECT_EQ(Game::GameDefine::CDN(), Game::GameDefine::arrDevCDN()) << "and the development servers are asked";
  }
  // The filter is global too and would carry over into later tests.
  Log::SetFilter(LogType::Log);
  ::GameEntry::links() = {};
  Game::GameDefine::Reset();
}

}  // namespace
