// Frames are drawn only when someone asks: scheduled screenshots, captures of this frame, a viewer. A bad
// path fails its own screenshot and nothing else.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/screen.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/screen_capture.h"
#include "support/test_support.h"

namespace {

using namespace engine;

struct Capturing {
  Engine engine{EngineOptions{1.0 / 60, true}};
  ScreenCapture capture{engine};
  hearth::test::TempDir dir;
  Capturing() {
    Screen::SetSize(32, 24);
    SceneObject::Create("Camera")->AddComponent<Camera>();
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) engine.Step();
  }
  std::string Path(const char* name) const { return (dir.path() / name).string(); }
};

TEST(ScreenCapture, NothingIsDrawnUntilSomeoneAsks) {
  Capturing c;
  c.Steps(20);
  EXPECT_EQ(c.capture.framesDrawn(), 0);
  EXPECT_EQ(c.capture.renderer().width(), 0) << "no frame buffer is even made";

  // A screenshot two frames ahead draws exactly that frame.
  c.capture.ScheduleScreenshot(Time::frame() + 2, c.Path("ahead.png"));
  c.Steps(1);
  EXPECT_EQ(c.capture.framesDrawn(), 0);
  c.Steps(5);
  EXPECT_EQ(c.capture.framesDrawn(), 1);
  EXPECT_EQ(c.capture.written(), 1);
  EXPECT_TRUE(std::filesystem::exists(c.Path("ahead.png")));

  // A viewer draws every frame while set, and nothing once cleared.
  int seen = 0;
  c.capture.SetViewer([&](const FrameRenderer& r) {
    ++seen;
    EXPECT_EQ(r.width(), 32);
  });
  c.Steps(3);
  EXPECT_EQ(seen, 3);
  c.capture.SetViewer(nullptr);
  c.Steps(3);
  EXPECT_EQ(c.capture.framesDrawn(), 4);
}

TEST(ScreenCapture, LateScheduleIsTakenAtOnceAndABadPathFailsOnlyItself) {
  Capturing c;
  c.Steps(5);
  hearth::test::WriteFile(c.dir.path() / "file", "not a folder");
  c.capture.ScheduleScreenshot(2, c.Path("late.png"));  // frame 2 is gone: taken in the next render step
  c.capture.CaptureThisFrame(c.Path("file/bad.png"));
  c.capture.CaptureThisFrame(c.Path("good.png"));
  c.Steps(1);
  EXPECT_EQ(c.capture.framesDrawn(), 1) << "one drawing serves every request of the frame";
  EXPECT_EQ(c.capture.failed(), 1);
  EXPECT_EQ(c.capture.written(), 2);
  EXPECT_TRUE(std::filesystem::exists(c.Path("late.png")));
  EXPECT_TRUE(std::filesystem::exists(c.Path("good.png")));
  EXPECT_EQ(c.capture.pending(), 0u);
  c.Steps(2);
  EXPECT_EQ(c.capture.framesDrawn(), 1) << "captures are one-shot";
}

}  // namespace
