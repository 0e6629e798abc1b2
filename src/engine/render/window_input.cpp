/*
 * Collects mouse and key events as they arrive and hands them out frame by frame. The mouse
 * methods add finger phases to queued_, and NextFrame takes one from the front, so a burst of
 * events spreads over later frames. down_ follows the events and touching_ follows what frames
 * were given, so the two can differ while the queue drains. Key changes all go out with the next
 * frame, except a lift whose press came in the same frame.
 */
#include "engine/render/window_input.h"

#include <cctype>

namespace engine {

void WindowInput::Press(Vector2 at) {
  position_ = at;
  if (down_) return;
  down_ = true;
  queued_.push_back(Touch{0, at, {0, 0}, TouchPhase::Began});
}

void WindowInput::Move(Vector2 at) {
  position_ = at;
  if (!down_) return;
  // Moves between two frames fold into one: only the last position matters.
  if (!queued_.empty() && queued_.back().phase == TouchPhase::Moved) queued_.back().position = at;
  else queued_.push_back(Touch{0, at, {0, 0}, TouchPhase::Moved});
}

void WindowInput::Release(Vector2 at) {
  position_ = at;
  if (!down_) return;
  down_ = false;
  queued_.push_back(Touch{0, at, {0, 0}, TouchPhase::Ended});
}

void WindowInput::Cancel() {
  if (!down_) return;
  down_ = false;
  queued_.push_back(Touch{0, position_, {0, 0}, TouchPhase::Canceled});
}

void WindowInput::Key(const std::string& name, bool down) {
  if (down) {
    keyChanges_.emplace_back(name, true);
    downThisFrame_.insert(name);
    // A new press cancels a waiting lift: down, up, down within one frame leaves the key held.
    std::erase(deferredUps_, name);
  } else if (downThisFrame_.count(name)) {
    deferredUps_.push_back(name);  // lifted next frame, so this one sees it down
  } else {
    keyChanges_.emplace_back(name, false);
  }
}

WindowInput::Frame WindowInput::NextFrame() {
  Frame f;
  f.keys = std::move(keyChanges_);
  keyChanges_.clear();
  // Must come after keyChanges_ is handed over, so that these lifts open the following frame's
  // list.
  for (std::string& name : deferredUps_) keyChanges_.emplace_back(std::move(name), false);
  deferredUps_.clear();
  downThisFrame_.clear();
  f.mouse = position_;
  f.wheel = wheel_;
  wheel_ = 0;
  if (!queued_.empty()) {
    Touch t = queued_.front();
    queued_.pop_front();
    if (t.phase == TouchPhase::Began) {
      touching_ = true;
    } else {
      // Measured from the position last given to a frame, so folded moves add up: sent at x 10,
      // then moved to 14 and 20, the delta is 10.
      t.deltaPosition = t.position - lastSent_;
      if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) touching_ = false;
    }
    lastSent_ = t.position;
    f.touch = t;
  } else if (touching_) {
    // A held finger is there every frame, or the game takes it for lifted.
    f.touch = Touch{0, lastSent_, {0, 0}, TouchPhase::Stationary};
  }
  return f;
}

std::string WindowInput::KeyName(const char* windowName) {
  std::string name = windowName ? windowName : "";
  // std::tolower is undefined for negative values, which a plain char can hold for non-ASCII
  // bytes.
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

}  // namespace engine
