#pragma once
// A desktop window that shows every frame the engine draws, scaled to fit the desktop, and feeds the
// mouse (as one finger), the wheel and the keys back as input. Closing it quits the run. The frame renderer
// draws with the window's own OpenGL ES 3 context and shows each frame by scaling it into the window.
#include <memory>
#include <string>

#include "engine/render/window_input.h"

struct SDL_Window;

namespace engine {

class Engine;
class FrameRenderer;
struct SdlLibrary;
class ScreenCapture;

class PreviewWindow {
 public:
  // Opens the window at the screen size (smaller when the desktop is smaller); null with the reason when
  // there is no desktop to open it on.
  static std::unique_ptr<PreviewWindow> Open(Engine& engine, ScreenCapture& capture, std::string& error);
  ~PreviewWindow();
  PreviewWindow(const PreviewWindow&) = delete;
  PreviewWindow& operator=(const PreviewWindow&) = delete;

  int width() const { return windowW_; }
  int height() const { return windowH_; }

 private:
  PreviewWindow(Engine& engine, ScreenCapture& capture, const SdlLibrary* sdl)
      : engine_(engine), capture_(capture), sdl_(sdl) {}
  void PumpEvents();
  void Show(FrameRenderer& frame);
  Vector2 ToScreen(int x, int y) const;

  Engine& engine_;
  ScreenCapture& capture_;
  const SdlLibrary* sdl_;
  int hook_ = 0;
  SDL_Window* window_ = nullptr;
  bool drawsIntoWindow_ = false;
  int windowW_ = 0, windowH_ = 0;
  WindowInput input_;
};

}  // namespace engine
