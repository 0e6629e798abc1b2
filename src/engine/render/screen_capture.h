#pragma once
// Frames drawn on request: screenshots at given frame numbers, captures scripts ask for, and a viewer (the
// preview window) that wants every frame. It draws in the engine's render step only when one of them asks,
// so a headless run without them never draws. Frames step by a fixed time, so frame N looks the same paced
// or fast.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/frame_renderer.h"

namespace engine {

class Engine;
class World;

class ScreenCapture {
 public:
  explicit ScreenCapture(Engine& engine);
  ~ScreenCapture();
  ScreenCapture(const ScreenCapture&) = delete;
  ScreenCapture& operator=(const ScreenCapture&) = delete;

  // The capture of the running engine, or null when none was set up.
  static ScreenCapture* Current();

  // Saves frame `frame` (Time::frame numbering) as a PNG at `path`.
  void ScheduleScreenshot(long long frame, std::string path);
  // Saves the frame being run, once it is drawn in this frame's render step.
  void CaptureThisFrame(std::string path);
  // Called with every drawn frame while set (null clears); the viewer draws every frame.
  void SetViewer(std::function<void(FrameRenderer&)> viewer) { viewer_ = std::move(viewer); }

  // Screenshots written and failed so far, and frames drawn.
  int written() const { return written_; }
  int failed() const { return failed_; }
  long long framesDrawn() const { return framesDrawn_; }
  // Scheduled screenshots whose frames have not come yet.
  size_t pending() const { return scheduled_.size(); }
  FrameRenderer& renderer() { return renderer_; }
  World& world();

 private:
  void OnRender();
  void Save(const std::string& path);

  Engine& engine_;
  int hook_ = 0;
  FrameRenderer renderer_;
  std::multimap<long long, std::string> scheduled_;
  std::vector<std::string> now_;
  std::function<void(FrameRenderer&)> viewer_;
  int written_ = 0, failed_ = 0;
  long long framesDrawn_ = 0;
  ScreenCapture* previous_ = nullptr;
};

}  // namespace engine
