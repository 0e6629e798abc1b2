// `hearth exec --window` on a virtual X display: the window fits the desktop and shows the frame, a real
// mouse click is a tap on the button under it, the wheel scrolls, keys reach the game, sound opens on the
// sound device; and closing the window quits.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <sstream>
#include <thread>
#include <tuple>

#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/screen.h"
#include "engine/render/preview_window.h"
#include "engine/render/screen_capture.h"
#include "support/test_support.h"
#include "support/xvfb_display.h"

namespace {

using hearth::test::ChildProcess;
using hearth::test::ReadFile;
using hearth::test::TempDir;
using hearth::test::WaitForFileText;
using hearth::test::XvfbDisplay;

#define SKIP_WITHOUT_WINDOW_TOOLS()                                                                        \
  if (const std::string missing = hearth::test::MissingWindowTools(); !missing.empty())                    \
  GTEST_SKIP() << "window tests need " << missing << " (scripts/setup.sh installs them)"

// The position printed after `prefix` in the log ("touch began X Y").
bool PrintedPosition(const std::string& log, const std::string& prefix, float& x, float& y) {
  const size_t at = log.find(prefix);
  if (at == std::string::npos) return false;
  std::istringstream in(log.substr(at + prefix.size()));
  return static_cast<bool>(in >> x >> y);
}

TEST(PreviewWindow, ShowsTheFrameAndTurnsClicksWheelAndKeysIntoInput) {
  SKIP_WITHOUT_WINDOW_TOOLS();
  XvfbDisplay display("640x480x24");
  ASSERT_TRUE(display.ok()) << display.error();
  TempDir dir;
  const std::string log = (dir.path() / "run.log").string();
  ChildProcess run;
  // A 300x600 screen on a 640x480 desktop: the window is scaled by 0.8 to 240x480.
  ASSERT_TRUE(run.Start({"/usr/bin/env", "DISPLAY=" + display.name(), "SDL_AUDIODRIVER=dummy", HEARTH_BINARY, "exec",
                         "--data", dir.str() + "/data", "--package", HEARTH_FIXTURES "/package", "--screen", "300x600",
                         "--window", HEARTH_FIXTURES "/window/tap_keys_wheel.lua"},
                        log));
  ASSERT_TRUE(WaitForFileText(log, "ready")) << ReadFile(log);
  EXPECT_NE(ReadFile(log).find("preview window 240x480 for a 300x600 screen"), std::string::npos) << ReadFile(log);
  EXPECT_NE(ReadFile(log).find("sound to the sound device (dummy)"), std::string::npos) << ReadFile(log);

  std::string window;
  ASSERT_TRUE(display.Run("timeout 20 xdotool search --sync --onlyvisible --pid " + std::to_string(run.pid()), &window))
      << window;
  window = window.substr(0, window.find('\n'));

  // The frame as the desktop shows it: blue above, the red button below.
  XvfbDisplay::Picture shot;
  std::string error;
  ASSERT_TRUE(display.Capture(window, shot, error)) << error;
  ASSERT_EQ(shot.width, 240);
  ASSERT_EQ(shot.height, 480);
  for (auto [x, y, r, b] : {std::tuple{120, 100, 0, 255}, {10, 10, 0, 255}, {120, 400, 255, 0}, {230, 470, 255, 0}}) {
    const uint8_t* p = shot.At(x, y);
    EXPECT_TRUE(std::abs(p[0] - r) < 16 && p[1] < 16 && std::abs(p[2] - b) < 16)
        << "window pixel " << x << "," << y << " is " << int(p[0]) << "," << int(p[1]) << "," << int(p[2]);
  }

  // A real click on the button: a touch at the screen point under the pointer, then the button's click.
  ASSERT_TRUE(display.Run("xdotool mousemove --window " + window + " 120 400 click 1"));
  ASSERT_TRUE(WaitForFileText(log, "clicked 1")) << ReadFile(log);
  float x = 0, y = 0;
  ASSERT_TRUE(PrintedPosition(ReadFile(log), "touch began", x, y)) << ReadFile(log);
  EXPECT_NEAR(x, 150, 1.5) << "window x 120 / 0.8";
  EXPECT_NEAR(y, 100, 1.5) << "600 - window y 400 / 0.8, the screen's y going up";
  // A click on the blue half touches but clicks nothing.
  ASSERT_TRUE(display.Run("xdotool mousemove --window " + window + " 120 100 click 1"));
  ASSERT_TRUE(WaitForFileText(log, "touch began 150.")) << ReadFile(log);

  // Wheel up, then keys to the focused window.
  ASSERT_TRUE(display.Run("xdotool click 4"));
  ASSERT_TRUE(WaitForFileText(log, "wheel 1")) << ReadFile(log);
  // Focused first: keys typed through XTest go where the focus is, as a person's typing does.
  ASSERT_TRUE(display.Run("xdotool windowfocus " + window));
  ASSERT_TRUE(display.Run("xdotool key a"));
  ASSERT_TRUE(WaitForFileText(log, "key a")) << ReadFile(log);
  EXPECT_EQ(ReadFile(log).find("clicked 2"), std::string::npos) << "the blue half has no button";
  ASSERT_TRUE(display.Run("xdotool key Escape"));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (run.Running() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(run.Stop(), 0) << ReadFile(log);
}

TEST(PreviewWindow, ClosingTheWindowQuitsAndNoDesktopIsAClearError) {
  SKIP_WITHOUT_WINDOW_TOOLS();
  engine::Screen::SetSize(64, 48);
  const char* previous = std::getenv("DISPLAY");
  const std::string saved = previous ? previous : "";
  {
    ::unsetenv("DISPLAY");
    engine::Engine engine;
    engine::ScreenCapture capture(engine);
    std::string error;
    EXPECT_EQ(engine::PreviewWindow::Open(engine, capture, error), nullptr);
    EXPECT_NE(error.find("no desktop to open the window on"), std::string::npos) << error;
  }
  XvfbDisplay display;
  ASSERT_TRUE(display.ok()) << display.error();
  ::setenv("DISPLAY", display.name().c_str(), 1);
  {
    engine::Engine engine{engine::EngineOptions{1.0 / 60, true}};
    engine::ScreenCapture capture(engine);
    std::string error;
    auto window = engine::PreviewWindow::Open(engine, capture, error);
    ASSERT_TRUE(window) << error;
    EXPECT_EQ(window->width(), 64);
    engine.Step();
    EXPECT_EQ(capture.framesDrawn(), 1) << "an open window draws every frame";
    EXPECT_FALSE(engine::Application::QuitRequested());
    // What the window system sends when the user closes the window.
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = 1;
    ASSERT_EQ(SDL_PushEvent(&close), 1) << SDL_GetError();
    engine.Step();
    EXPECT_TRUE(engine::Application::QuitRequested());
    engine::Application::ResetQuit();
    window.reset();
    engine.Step();
    EXPECT_EQ(capture.framesDrawn(), 2) << "no window, no drawing";
  }
  if (previous) ::setenv("DISPLAY", saved.c_str(), 1);
  else ::unsetenv("DISPLAY");
}

}  // namespace
