#pragma once
// Debug builds check glGetError after every GL call made through GL_CALL and log the call that failed;
// release builds call straight through.
#include <GLES3/gl3.h>

namespace engine::gles {

// Logs "GL error 0xNNNN (NAME) after CALL at FILE:LINE" when the last call left an error; true when none.
bool CheckGlError(const char* call, const char* file, int line);

}  // namespace engine::gles

#ifndef NDEBUG
#define GL_CALL(call)                                     \
  do {                                                    \
    call;                                                 \
    ::engine::gles::CheckGlError(#call, __FILE__, __LINE__); \
  } while (0)
#else
#define GL_CALL(call) \
  do {                \
    call;             \
  } while (0)
#endif
