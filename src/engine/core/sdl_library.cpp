/*
 * Opens SDL at run time and fills a table of function pointers, so the program needs no link to
 * it. LoadSdlLibrary runs Load() once and keeps the outcome, success or failure, for later calls.
 */
#include "engine/core/sdl_library.h"

#include <dlfcn.h>

namespace engine {
namespace {

constexpr const char* kSdlFile = "libSDL2-2.0.so.0";

struct Loaded {
  SdlLibrary functions;
  std::string error;
  bool ok = false;
};

Loaded Load() {
  Loaded l;
  // RTLD_NOW makes unresolved symbols fail here rather than at a later call; RTLD_LOCAL keeps
  // SDL's symbols out of later lookups by other libraries.
  void* handle = dlopen(kSdlFile, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    l.error = std::string("cannot load SDL (") + (why ? why : kSdlFile) + "); install libsdl2-2.0-0 (scripts/setup.sh)";
    return l;
  }
// For CreateWindow this looks up "SDL_CreateWindow" and stores it in functions.CreateWindow.
// decltype only takes the type, so no link reference arises. The first missing name returns from
// Load().
#define HEARTH_SDL_RESOLVE(name)                                                                  \
  l.functions.name = reinterpret_cast<decltype(&::SDL_##name)>(dlsym(handle, "SDL_" #name));      \
  if (!l.functions.name) {                                                                        \
    l.error = std::string(kSdlFile) + " has no SDL_" #name "; install libsdl2-2.0-0 2.0.18 or newer"; \
    return l;                                                                                     \
  }
  HEARTH_SDL_FUNCTIONS(HEARTH_SDL_RESOLVE)
#undef HEARTH_SDL_RESOLVE
  // The handle stays open for the rest of the process: SDL's threads and atexit work live in it.
  l.ok = true;
  return l;
}

}  // namespace

const SdlLibrary* LoadSdlLibrary(std::string& error) {
  // Initialised once even with concurrent callers; error is written only on failure.
  static const Loaded loaded = Load();
  if (!loaded.ok) {
    error = loaded.error;
    return nullptr;
  }
  return &loaded.functions;
}

}  // namespace engine
