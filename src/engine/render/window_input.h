#pragma once
// Turns a desktop mouse into what a phone gives: the left button is one finger (touch 0), the wheel is
// scrolling, and keys keep their names. Events arrive faster than frames; a press and release within one
// frame still reach the game as a touch that began in one frame and ended in the next, and a key tapped
// within one frame is down for that frame.
#include <deque>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/core/input.h"

namespace engine {

class WindowInput {
 public:
  // Positions in screen pixels, origin bottom-left.
  void Press(Vector2 at);
  void Move(Vector2 at);
  void Release(Vector2 at);
  void Wheel(float steps) { wheel_ += steps; }
  // The finger lifts without a release (the window lost the mouse): the touch is cancelled.
  void Cancel();
  // A key by the engine's name.
  void Key(const std::string& name, bool down);

  // What the next frame sees: at most one phase of the finger per frame, in the order they happened.
  struct Frame {
    std::optional<Touch> touch;
    Vector2 mouse{0, 0};
    float wheel = 0;
    std::vector<std::pair<std::string, bool>> keys;  // changes, in order
  };
  Frame NextFrame();
  bool fingerDown() const { return down_; }

  // The engine's name of a key from the window system's name ("Left Shift" -> "left shift").
  static std::string KeyName(const char* windowName);

 private:
  std::deque<Touch> queued_;
  bool down_ = false;      // the button, as events say
  bool touching_ = false;  // the finger, as frames have seen it
  Vector2 position_{0, 0}, lastSent_{0, 0};
  float wheel_ = 0;
  std::vector<std::pair<std::string, bool>> keyChanges_;
  std::vector<std::string> deferredUps_;
  std::unordered_set<std::string> downThisFrame_;
};

}  // namespace engine
