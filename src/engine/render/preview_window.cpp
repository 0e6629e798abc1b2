#include "engine/render/preview_window.h"

#include <algorithm>
#include <cmath>

#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/core/sdl_library.h"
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
  w->window_ = sdl->CreateWindow("hearth", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w->windowW_, w->windowH_,
                                SDL_WINDOW_RESIZABLE);
  if (!w->window_) {
    error = std::string("cannot open the window: ") + sdl->GetError();
    return nullptr;
  }
  // The frame is drawn on the CPU already: SDL's software renderer only scales and copies it into the
  // window's own surface, with no GPU driver loaded behind either.
  sdl->SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  w->renderer_ = sdl->CreateRenderer(w->window_, -1, SDL_RENDERER_SOFTWARE);
  if (!w->renderer_) w->renderer_ = sdl->CreateRenderer(w->window_, -1, 0);
  if (!w->renderer_) {
    error = std::string("cannot draw into the window: ") + sdl->GetError();
    return nullptr;
  }
  // Keys are read by name; composed text (and the input-method service behind it) is not wanted.
  sdl->StopTextInput();
  sdl->SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  // Events come in the frame's own pixels, whatever the window's size.
  sdl->RenderSetLogicalSize(w->renderer_, sw, sh);
  sdl->SetRenderDrawColor(w->renderer_, 0, 0, 0, 255);
  sdl->RenderClear(w->renderer_);
  sdl->RenderPresent(w->renderer_);

  PreviewWindow* self = w.get();
  w->hook_ = engine.AddHook(FramePhase::Pump, HookRank::Window, "window", [self] { self->PumpEvents(); });
  capture.SetViewer([self](const FrameRenderer& frame) { self->Show(frame); });
  Log::InfoFormat("preview window {0}x{1} for a {2}x{3} screen", w->windowW_, w->windowH_, sw, sh);
  return w;
}

PreviewWindow::~PreviewWindow() {
  if (hook_) {
    engine_.RemoveHook(hook_);
    capture_.SetViewer(nullptr);
  }
  if (texture_) sdl_->DestroyTexture(texture_);
  if (renderer_) sdl_->DestroyRenderer(renderer_);
  if (window_) sdl_->DestroyWindow(window_);
  sdl_->QuitSubSystem(SDL_INIT_VIDEO);
}

Vector2 PreviewWindow::ToScreen(int x, int y) const {
  // Window rows go down from the top, the screen's y up from the bottom; the pixel's centre.
  return Vector2{float(x) + 0.5f, float(Screen::height()) - float(y) - 0.5f};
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

void PreviewWindow::Show(const FrameRenderer& frame) {
  if (!texture_ || textureW_ != frame.width() || textureH_ != frame.height()) {
    if (texture_) sdl_->DestroyTexture(texture_);
    // cairo's ARGB32 is SDL's ARGB8888: 32-bit words, alpha high, in the machine's byte order.
    texture_ = sdl_->CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, frame.width(),
                                 frame.height());
    if (!texture_) return;
    textureW_ = frame.width();
    textureH_ = frame.height();
    sdl_->RenderSetLogicalSize(renderer_, textureW_, textureH_);
  }
  sdl_->UpdateTexture(texture_, nullptr, frame.data(), frame.stride());
  sdl_->RenderClear(renderer_);
  sdl_->RenderCopy(renderer_, texture_, nullptr, nullptr);
  sdl_->RenderPresent(renderer_);
}

}  // namespace engine
