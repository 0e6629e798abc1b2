/*
 * Double-buffers input: the setters write pending values, and BeginFrame moves them into the
 * current state that the getters read. Keys and buttons also keep the previous frame's state, and
 * the Down and Up queries compare the two, so each holds for a single frame per change.
 */
#include "engine/core/input.h"

namespace engine {

Input::State Input::s_;

// The pointer refers into the current list and must not be kept past the next BeginFrame or Reset.
const Touch* Input::GetTouch(int index) {
  if (index < 0 || index >= touchCount()) return nullptr;
  return &s_.touches[static_cast<size_t>(index)];
}

bool Input::GetMouseButton(int b) { return b >= 0 && b < 2 && s_.buttons[b]; }
// Held over frames 1 to 3, a button reports down in frame 1 only and up in frame 4.
bool Input::GetMouseButtonDown(int b) { return b >= 0 && b < 2 && s_.buttons[b] && !s_.previousButtons[b]; }
bool Input::GetMouseButtonUp(int b) { return b >= 0 && b < 2 && !s_.buttons[b] && s_.previousButtons[b]; }
bool Input::GetKey(const std::string& name) { return s_.keys.count(name) != 0; }
bool Input::GetKeyDown(const std::string& name) { return s_.keys.count(name) && !s_.previousKeys.count(name); }
bool Input::GetKeyUp(const std::string& name) { return !s_.keys.count(name) && s_.previousKeys.count(name); }

void Input::SetTouches(std::vector<Touch> touches) {
  // A second call before the frame starts replaces the first list; the two are not merged.
  s_.pendingTouches = std::move(touches);
  s_.touchesPending = true;
}

void Input::SetMouse(Vector2 position, bool leftDown, bool rightDown) {
  s_.pendingMouse = position;
  s_.pendingButtons[0] = leftDown;
  s_.pendingButtons[1] = rightDown;
}

void Input::SetWheel(float axis) { s_.pendingWheel = axis; }

void Input::SetKey(const std::string& name, bool down) {
  if (down) s_.pendingKeys.insert(name);
  else s_.pendingKeys.erase(name);
}

void Input::BeginFrame() {
  if (s_.touchesPending) {
    s_.touches.swap(s_.pendingTouches);
    s_.pendingTouches.clear();
    s_.touchesPending = false;
  } else if (!s_.touches.empty()) {
    // Nothing was injected, so last frame's touches end here instead of repeating.
    s_.touches.clear();
  }
  s_.mouse = s_.pendingMouse;
  for (int i = 0; i < 2; ++i) {
    // The old state must be saved before it is overwritten, or no change would ever be seen.
    s_.previousButtons[i] = s_.buttons[i];
    s_.buttons[i] = s_.pendingButtons[i];
  }
  s_.wheel = s_.pendingWheel;
  // Cleared so that one wheel movement is not reported again next frame.
  s_.pendingWheel = 0;
  s_.previousKeys = s_.keys;
  s_.keys = s_.pendingKeys;
}

// Drops pending input as well, so nothing injected earlier reaches the next frame.
void Input::Reset() { s_ = State(); }

}  // namespace engine
