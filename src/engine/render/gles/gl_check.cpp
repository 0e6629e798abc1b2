/*
 * Drains GL's error queue after a checked call and logs each code with its name, the call's text
 * and its place in the source, then tells the caller whether the queue was empty.
 */
#include "engine/render/gles/gl_check.h"

#include <cstdio>
#include <string>

#include "engine/core/log.h"

namespace engine::gles {
namespace {

const char* ErrorName(GLenum e) {
  switch (e) {
    case GL_INVALID_ENUM: return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE: return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION";
    case GL_INVALID_FRAMEBUFFER_OPERATION: return "GL_INVALID_FRAMEBUFFER_OPERATION";
    case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY";
    default: return "unknown";
  }
}

}  // namespace

bool CheckGlError(const char* call, const char* file, int line) {
  // GL keeps an error until it is asked for, so one left by an earlier unchecked call is reported
  // under this call's name.
  bool clean = true;
  // Errors queue up; report every one the call left.
  for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
    clean = false;
    char code[16];
    std::snprintf(code, sizeof code, "0x%04X", e);
    Log::Error(std::string("GL error ") + code + " (" + ErrorName(e) + ") after " + call + " at " + file + ":" +
               std::to_string(line));
  }
  return clean;
}

}  // namespace engine::gles
