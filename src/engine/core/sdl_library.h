#pragma once
// SDL, loaded when a window or the sound device is first asked for. Linked in, it and the desktop and
// sound libraries it needs would be loaded and relocated at every start, a large part of a headless boot
// that never opens either.
#include <SDL.h>

#include <string>

namespace engine {

#define HEARTH_SDL_FUNCTIONS(X)                                                                                  \
  X(InitSubSystem) X(QuitSubSystem) X(GetError) X(getenv) X(SetHint) X(GetCurrentVideoDriver)                    \
  X(GetDisplayBounds) X(GetDisplayUsableBounds) X(CreateWindow) X(DestroyWindow) X(CreateRenderer)               \
  X(DestroyRenderer) X(CreateTexture) X(DestroyTexture) X(UpdateTexture) X(RenderSetLogicalSize)                 \
  X(SetRenderDrawColor) X(RenderClear) X(RenderCopy) X(RenderPresent) X(PollEvent) X(StopTextInput)              \
  X(GetKeyName) X(OpenAudioDevice) X(CloseAudioDevice) X(PauseAudioDevice) X(QueueAudio) X(GetQueuedAudioSize)  \
  X(GetCurrentAudioDriver) X(GL_SetAttribute) X(GL_CreateContext) X(GL_DeleteContext) X(GL_MakeCurrent)            \
  X(GL_GetCurrentContext) X(GL_SwapWindow) X(GL_GetDrawableSize) X(GL_SetSwapInterval)

// SDL's functions by their names without the prefix: sdl->CreateWindow(...).
struct SdlLibrary {
#define HEARTH_SDL_MEMBER(name) decltype(&::SDL_##name) name = nullptr;
  HEARTH_SDL_FUNCTIONS(HEARTH_SDL_MEMBER)
#undef HEARTH_SDL_MEMBER
};

// The loaded library, or null with the reason (the same reason every time) when it cannot be loaded.
const SdlLibrary* LoadSdlLibrary(std::string& error);

}  // namespace engine
