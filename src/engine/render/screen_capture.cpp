/*
 * Draws the world in the engine's render step when a screenshot is due or a viewer is set, then
 * saves the PNGs and hands the renderer to the viewer. Requests only queue paths; OnRender empties
 * both queues whether or not drawing succeeds.
 */
#include "engine/render/screen_capture.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {
namespace {
// Scripts' Texture.ReadPixels reads the frame that the session's capture draws.
const bool kFrameReaderInstalled = (Texture::SetFrameReader([](Texture& into, const Rect& source, int x, int y) {
  // Looked up at each call, since this is installed during static initialisation, before a capture
  // is set up.
  ScreenCapture* capture = ScreenCapture::Current();
  return capture && capture->renderer().ReadPixels(into, source, x, y);
}), true);
}  // namespace

namespace {
ScreenCapture* g_current = nullptr;
}

ScreenCapture::ScreenCapture(Engine& engine) : engine_(engine), previous_(g_current) {
  hook_ = engine_.AddHook(FramePhase::Render, HookRank::Capture, "capture", [this] { OnRender(); });
  g_current = this;
}

ScreenCapture::~ScreenCapture() {
  // The hook's callback holds `this`, so it must go before the object does.
  engine_.RemoveHook(hook_);
  for (const auto& [frame, path] : scheduled_)
    Log::Error("screenshot " + path + " of frame " + std::to_string(frame) + " not taken: the run ended at frame " +
               std::to_string(Time::frame()));
  // Captures nest: the newest is current, and its end brings back the one before.
  if (g_current == this) g_current = previous_;
}

ScreenCapture* ScreenCapture::Current() { return g_current; }

World& ScreenCapture::world() { return engine_.world(); }

void ScreenCapture::ScheduleScreenshot(long long frame, std::string path) { scheduled_.emplace(frame, std::move(path)); }

void ScreenCapture::CaptureThisFrame(std::string path) { now_.push_back(std::move(path)); }

void ScreenCapture::OnRender() {
  const long long frame = Time::frame();
  // Frames scheduled before now (a screenshot added late) are taken at once rather than never.
  const auto due = scheduled_.upper_bound(frame);
  // With frames 3, 5 and 9 scheduled and frame 5 running, `due` points at 9, so 3 and 5 are taken
  // now.
  if (due == scheduled_.begin() && now_.empty() && !viewer_) return;
  if (!renderer_.Render(engine_.world())) {
    // No device (the reason was logged once): the frames are not drawn and the run goes on.
    for (auto it = scheduled_.begin(); it != due; ++it) ++failed_;
    scheduled_.erase(scheduled_.begin(), due);
    failed_ += static_cast<int>(now_.size());
    now_.clear();
    return;
  }
  ++framesDrawn_;
  for (auto it = scheduled_.begin(); it != due; ++it) Save(it->second);
  scheduled_.erase(scheduled_.begin(), due);
  auto now = std::move(now_);
  // A moved-from vector has no guaranteed contents, so it is emptied explicitly.
  now_.clear();
  for (const std::string& path : now) Save(path);
  if (viewer_) viewer_(renderer_);
}

void ScreenCapture::Save(const std::string& path) {
  std::string error;
  if (renderer_.WritePng(path, error)) {
    ++written_;
    Log::Info("screenshot " + path);
  } else {
    ++failed_;
    Log::Error(error);
  }
}

}  // namespace engine
