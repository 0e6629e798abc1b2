#pragma once
// Touches, mouse, wheel and keys. Events are injected (from C++ or scripts) for the next frame and
// become current at frame step 1.
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/math/vector2.h"

namespace engine {

enum class TouchPhase { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

struct Touch {
  int fingerId = 0;
  Vector2 position{0, 0};
  Vector2 deltaPosition{0, 0};
  TouchPhase phase = TouchPhase::Began;
};

class Input {
 public:
  static int touchCount() { return static_cast<int>(s_.touches.size()); }
  static const Touch* GetTouch(int index);
  static const std::vector<Touch>& touches() { return s_.touches; }
  static Vector2 mousePosition() { return s_.mouse; }
  // Buttons: 0 left, 1 right.
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  static float wheel() { return s_.wheel; }
  static bool GetKey(const std::string& name);
  static bool GetKeyDown(const std::string& name);
  static bool GetKeyUp(const std::string& name);
  static bool anyKey() { return !s_.keys.empty(); }

  // Injection for the next frame. Touches and wheel hold for that frame only; mouse and keys persist.
  static void SetTouches(std::vector<Touch> touches);
  static void SetMouse(Vector2 position, bool leftDown, bool rightDown);
  static void SetWheel(float axis);
  static void SetKey(const std::string& name, bool down);

  // Frame step 1.
  static void BeginFrame();
  static void Reset();

 private:
  struct State {
    std::vector<Touch> touches, pendingTouches;
    bool touchesPending = false;
    Vector2 mouse{0, 0}, pendingMouse{0, 0};
    bool buttons[2] = {false, false}, previousButtons[2] = {false, false}, pendingButtons[2] = {false, false};
    float wheel = 0, pendingWheel = 0;
    std::unordered_set<std::string> keys, previousKeys, pendingKeys;
  };
  static State s_;
};

}  // namespace engine
