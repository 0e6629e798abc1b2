// The headless context: EGL on Mesa's surfaceless platform, which needs neither a display nor a GPU
// (llvmpipe draws on the CPU). The frame lives in a framebuffer object, so no EGL surface is made.
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <string>

#include "engine/render/render_device.h"

namespace engine {
namespace {

const char* EglErrorName(EGLint e) {
  switch (e) {
    case EGL_NOT_INITIALIZED: return "EGL_NOT_INITIALIZED";
    case EGL_BAD_ACCESS: return "EGL_BAD_ACCESS";
    case EGL_BAD_ALLOC: return "EGL_BAD_ALLOC";
    case EGL_BAD_ATTRIBUTE: return "EGL_BAD_ATTRIBUTE";
    case EGL_BAD_CONFIG: return "EGL_BAD_CONFIG";
    case EGL_BAD_CONTEXT: return "EGL_BAD_CONTEXT";
    case EGL_BAD_DISPLAY: return "EGL_BAD_DISPLAY";
    case EGL_BAD_MATCH: return "EGL_BAD_MATCH";
    case EGL_BAD_PARAMETER: return "EGL_BAD_PARAMETER";
    default: return "EGL error";
  }
}

class EglHeadlessContext : public GraphicsContext {
 public:
  ~EglHeadlessContext() override {
    if (display_ == EGL_NO_DISPLAY) return;
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context_ != EGL_NO_CONTEXT) eglDestroyContext(display_, context_);
    // The display stays initialised: Mesa's per-display state is shared by every context the process
    // makes, and terminating it while another renderer still draws would pull it away from under that one.
  }

  bool Init(std::string& error) {
    auto fail = [&](const char* what) {
      error = std::string(what) + " (" + EglErrorName(eglGetError()) + ")";
      return false;
    };
    const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!extensions || std::string(extensions).find("EGL_MESA_platform_surfaceless") == std::string::npos) {
      error = "EGL has no surfaceless platform (EGL_MESA_platform_surfaceless)";
      return false;
    }
    display_ = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display_ == EGL_NO_DISPLAY) return fail("no surfaceless EGL display");
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display_, &major, &minor)) {
      display_ = EGL_NO_DISPLAY;
      return fail("cannot initialise EGL");
    }
    if (!eglBindAPI(EGL_OPENGL_ES_API)) return fail("EGL has no OpenGL ES");
    // Surfaceless displays offer pbuffer configurations only (eglChooseConfig asks for windows by default).
    const EGLint want[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display_, want, &config, 1, &count) || count < 1) return fail("no OpenGL ES 3 configuration");
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    context_ = eglCreateContext(display_, config, EGL_NO_CONTEXT, attributes);
    if (context_ == EGL_NO_CONTEXT) return fail("cannot create an OpenGL ES 3 context");
    if (!MakeCurrent()) return fail("cannot make the OpenGL ES context current");
    return true;
  }

  bool MakeCurrent() override {
    if (eglGetCurrentContext() == context_) return true;
    return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_) == EGL_TRUE;
  }

 private:
  EGLDisplay display_ = EGL_NO_DISPLAY;
  EGLContext context_ = EGL_NO_CONTEXT;
};

}  // namespace

void KeepGraphicsDriverLoaded() {
  static const bool initialised = [] {
    EGLDisplay d = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    return d != EGL_NO_DISPLAY && eglInitialize(d, nullptr, nullptr) == EGL_TRUE;
  }();
  (void)initialised;
}

std::unique_ptr<GraphicsContext> CreateHeadlessContext(std::string& error) {
  auto context = std::make_unique<EglHeadlessContext>();
  if (!context->Init(error)) return nullptr;
  return context;
}

}  // namespace engine
