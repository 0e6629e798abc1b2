// The window's mouse as one finger: every phase reaches its own frame in order, a held finger is seen
// every frame, moves between frames fold into one, and key names match the engine's.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/render/window_input.h"

namespace {

using engine::TouchPhase;
using engine::Vector2;
using engine::WindowInput;

// What frames see: one letter per frame, B began, M moved, S stationary, E ended, C cancelled, - no touch.
std::string Frames(WindowInput& in, int n) {
  std::string seen;
  for (int i = 0; i < n; ++i) {
    auto f = in.NextFrame();
    seen += !f.touch ? '-' : "BMSEC"[static_cast<int>(f.touch->phase)];
  }
  return seen;
}

TEST(WindowInput, PhasesReachFramesInOrder) {
  struct Case {
    const char* what;
    std::function<void(WindowInput&)> events;
    const char* frames;
  } cases[] = {
      {"a click inside one frame still begins and ends in two", [](WindowInput& in) {
         in.Press({1, 1});
         in.Release({1, 1});
       }, "BE--"},
      {"a held finger is there every frame", [](WindowInput& in) { in.Press({1, 1}); }, "BSSS"},
      {"two moves before a frame are one", [](WindowInput& in) {
         in.Press({1, 1});
         in.Move({2, 2});
         in.Move({3, 3});
       }, "BMSS"},
      {"moving without the button is no touch", [](WindowInput& in) { in.Move({5, 5}); }, "----"},
      {"a release with no press is nothing", [](WindowInput& in) { in.Release({1, 1}); }, "----"},
      {"a second press while down is not a second finger", [](WindowInput& in) {
         in.Press({1, 1});
         in.Press({2, 2});
         in.Release({2, 2});
       }, "BE--"},
      {"losing the window cancels the finger", [](WindowInput& in) {
         in.Press({1, 1});
         in.Cancel();
       }, "BC--"},
      {"two clicks inside one frame are two taps", [](WindowInput& in) {
         in.Press({1, 1});
         in.Release({1, 1});
         in.Press({1, 1});
         in.Release({1, 1});
       }, "BEBE-"},
  };
  for (const Case& c : cases) {
    WindowInput in;
    c.events(in);
    EXPECT_EQ(Frames(in, static_cast<int>(std::string(c.frames).size())), c.frames) << c.what;
  }
}

TEST(WindowInput, PositionsDeltasAndWheel) {
  WindowInput in;
  in.Press({10, 20});
  in.Move({15, 22});
  in.Move({18, 30});
  in.Wheel(1);
  in.Wheel(2);
  auto began = in.NextFrame();
  ASSERT_TRUE(began.touch);
  EXPECT_EQ(began.touch->fingerId, 0);
  EXPECT_EQ(began.touch->position, (Vector2{10, 20}));
  EXPECT_EQ(began.wheel, 3) << "the wheel's steps add up until a frame takes them";
  EXPECT_EQ(began.mouse, (Vector2{18, 30})) << "the pointer is where it is now";
  auto moved = in.NextFrame();
  ASSERT_TRUE(moved.touch);
  EXPECT_EQ(moved.touch->phase, TouchPhase::Moved);
  EXPECT_EQ(moved.touch->position, (Vector2{18, 30}));
  EXPECT_EQ(moved.touch->deltaPosition, (Vector2{8, 10}));
  EXPECT_EQ(moved.wheel, 0);
  in.Release({18, 30});
  auto held = in.NextFrame();
  ASSERT_TRUE(held.touch);
  EXPECT_EQ(held.touch->phase, TouchPhase::Ended);
  EXPECT_EQ(held.touch->deltaPosition, (Vector2{0, 0}));
}

TEST(WindowInput, KeyNamesAreTheEngines) {
  const std::pair<const char*, const char*> names[] = {
      {"A", "a"}, {"Left Shift", "left shift"}, {"Return", "return"}, {"Escape", "escape"},
      {"Space", "space"}, {"Backspace", "backspace"}, {"Up", "up"}, {"7", "7"}};
  for (const auto& [window, engineName] : names) EXPECT_EQ(WindowInput::KeyName(window), engineName) << window;
  EXPECT_EQ(WindowInput::KeyName(nullptr), "");
}

}  // namespace

namespace {

// Which keys each frame changes: "+a" down, "-a" up, frames separated by "|".
std::string KeyFrames(engine::WindowInput& in, int n) {
  std::string seen;
  for (int i = 0; i < n; ++i) {
    if (i) seen += '|';
    for (const auto& [name, down] : in.NextFrame().keys) seen += (down ? "+" : "-") + name;
  }
  return seen;
}

TEST(WindowInput, AKeyTappedWithinOneFrameIsDownForThatFrame) {
  engine::WindowInput in;
  in.Key("a", true);
  in.Key("a", false);
  in.Key("b", true);
  EXPECT_EQ(KeyFrames(in, 3), "+a+b|-a|");
  // A key held over frames goes up when it is released.
  in.Key("b", false);
  EXPECT_EQ(KeyFrames(in, 2), "-b|");
  // Tapped twice in one frame: down, up next frame, and the second tap keeps it down once more.
  in.Key("c", true);
  in.Key("c", false);
  in.NextFrame();
  in.Key("c", true);
  in.Key("c", false);
  EXPECT_EQ(KeyFrames(in, 2), "-c+c|-c");
}

}  // namespace
