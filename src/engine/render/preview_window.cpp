#include "engine/render/preview_window.h"

#include <algorithm>
#include <cmath>

#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/core/sdl_library.h"
#include "engine/render/render_device.h"
#include "engine/render/screen_capture.h"

namespace engine {
namespace {

// The largest scale, at most 1, at which a `w` x `h` frame fits the desktop's usable area.
float FitScale(const SdlLibrary* sdl, int w, int h) {
  SDL_Rect usable{0, 0, w, h};
  if (sdl->GetDisplayUsableBounds(0, &usable) != 0) sdl->GetDisplayBounds(0, &usable);
  if (usable.w <= 0 || usable.h <= 0) return 1;
  return std::min({1.f, float(usable.w) / float(w), float(usable.h) / float(h)});
}

// The window's GL ES context, current whenever the device draws.
class WindowContext : public GraphicsContext {
 public:
  static std::unique_ptr<GraphicsContext> Create(const SdlLibrary* sdl, SDL_Window* window, std::string& error) {
    SDL_GLContext gl = sdl->GL_CreateContext(window);
    if (!gl) {
      error = std::string("no OpenGL ES 3 context (") + sdl->GetError() + ")";
      return nullptr;
    }
    sdl->GL_SetSwapInterval(0);  // frames are paced by the engine, not the display
    return std::unique_ptr<GraphicsContext>(new WindowContext(sdl, window, gl));
  }
  ~WindowContext() override { sdl_->GL_DeleteContext(gl_); }
  bool MakeCurrent() override {
    if (sdl_->GL_GetCurrentContext() == gl_) return true;
    return sdl_->GL_MakeCurrent(window_, gl_) == 0;
  }
  bool windowed() const override { return true; }
  void Swap() override { sdl_->GL_SwapWindow(window_); }

 private:
  WindowContext(const SdlLibrary* sdl, SDL_Window* window, SDL_GLContext gl) : sdl_(sdl), window_(window), gl_(gl) {}
  const SdlLibrary* sdl_;
  SDL_Window* window_;
  SDL_GLContext gl_;
};

}  // namespace

std::unique_ptr<PreviewWindow> PreviewWindow::Open(Engine& engine, ScreenCapture& capture, std::string& error) {
  const SdlLibrary* sdl = LoadSdlLibrary(error);
  if (!sdl) {
    error = "cannot open the window: " + error;
    return nullptr;
  }
  if (sdl->InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("no desktop to open the window on (") + sdl->GetError() + "); run without --window";
    return nullptr;
  }
  // SDL falls back to drawing nowhere when it finds no desktop; a window nobody sees is an error here,
  // unless the user asked for that driver by name.
  const std::string driver = sdl->GetCurrentVideoDriver() ? sdl->GetCurrentVideoDriver() : "";
  if ((driver == "offscreen" || driver == "dummy") && !sdl->getenv("SDL_VIDEODRIVER")) {
    sdl->QuitSubSystem(SDL_INIT_VIDEO);
    error = "no desktop to open the window on (no display found: is DISPLAY set?); run without --window";
    return nullptr;
  }
  std::unique_ptr<PreviewWindow> w(new PreviewWindow(engine, capture, sdl));
  const int sw = std::max(1, Screen::width()), sh = std::max(1, Screen::height());
  const float scale = FitScale(sdl, sw, sh);
  w->windowW_ = std::max(1, int(std::lround(sw * scale)));
  w->windowH_ = std::max(1, int(std::lround(sh * scale)));
  // The window's context comes through EGL as the headless one does (one GL stack in the process, which
  // stays loaded for the process's life rather than being unloaded with the window).
  sdl->SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
  sdl->SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
  KeepGraphicsDriverLoaded();
  sdl->GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  sdl->GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  sdl->GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  sdl->GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  w->window_ = sdl->CreateWindow("hearth", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w->windowW_, w->windowH_,
                                SDL_WINDOW_RESIZABLE | SDL_WINDOW_OPENGL);
  if (!w->window_) {
    error = std::string("cannot open the window: ") + sdl->GetError();
    return nullptr;
  }
  // The renderer draws with the window's GL ES 3 context from now on.
  std::string why;
  std::unique_ptr<GraphicsContext> context = WindowContext::Create(sdl, w->window_, why);
  if (!context) {
    error = "cannot draw into the window: " + why;
    return nullptr;
  }
  // Keys are read by name; composed text (and the input-method service behind it) is not wanted.
  sdl->StopTextInput();
  capture.renderer().UseContext(std::move(context));
  w->drawsIntoWindow_ = true;

  PreviewWindow* self = w.get();
  w->hook_ = engine.AddHook(FramePhase::Pump, HookRank::Window, "window", [self] { self->PumpEvents(); });
  capture.SetViewer([self](FrameRenderer& frame) { self->Show(frame); });
  Log::InfoFormat("preview window {0}x{1} for a {2}x{3} screen", w->windowW_, w->windowH_, sw, sh);
  return w;
}

PreviewWindow::~PreviewWindow() {
  if (hook_) {
    engine_.RemoveHook(hook_);
    capture_.SetViewer(nullptr);
  }
  // The device and its context go before the window they draw into; later frames draw headless.
  if (drawsIntoWindow_) capture_.renderer().UseContext(nullptr);
  if (window_) sdl_->DestroyWindow(window_);
  sdl_->QuitSubSystem(SDL_INIT_VIDEO);
}

Vector2 PreviewWindow::ToScreen(int x, int y) const {
  // Window pixels to the frame's (the window may be scaled); window rows go down from the top, the screen's
  // y up from the bottom; the pixel's centre.
  const float sx = float(std::max(1, Screen::width())) / float(std::max(1, windowW_));
  const float sy = float(std::max(1, Screen::height())) / float(std::max(1, windowH_));
  return Vector2{(float(x) + 0.5f) * sx, float(Screen::height()) - (float(y) + 0.5f) * sy};
}

void PreviewWindow::PumpEvents() {
  SDL_Event e;
  while (sdl_->PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        Application::Quit(0);
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) Application::Quit(0);
        else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) input_.Cancel();
        else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) windowW_ = e.window.data1, windowH_ = e.window.data2;
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT) input_.Press(ToScreen(e.button.x, e.button.y));
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT) input_.Release(ToScreen(e.button.x, e.button.y));
        break;
      case SDL_MOUSEMOTION:
        input_.Move(ToScreen(e.motion.x, e.motion.y));
        break;
      case SDL_MOUSEWHEEL:
        input_.Wheel(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.preciseY : e.wheel.preciseY);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        if (!e.key.repeat) input_.Key(WindowInput::KeyName(sdl_->GetKeyName(e.key.keysym.sym)), e.type == SDL_KEYDOWN);
        break;
      default:
        break;
    }
  }
  const WindowInput::Frame f = input_.NextFrame();
  if (f.touch) Input::SetTouches({*f.touch});
  for (const auto& [name, down] : f.keys) Input::SetKey(name, down);
  // The pointer's place without its button: the finger is the touch, the mouse only hovers and scrolls.
  Input::SetMouse(f.mouse, false, false);
  if (f.wheel != 0) Input::SetWheel(f.wheel);
}

void PreviewWindow::Show(FrameRenderer& frame) {
  int w = 0, h = 0;
  sdl_->GL_GetDrawableSize(window_, &w, &h);
  if (w > 0 && h > 0) frame.Present(w, h);
}

}  // namespace engine
