// Script registration of what scripts and tests may inject into the native layer.
#include "engine/lua/bind.h"
#include "engine/native/native_layer.h"

namespace engine::native {
namespace {
std::string Clipboard() { return NativeLayer::clipboard(); }
int Pending() { return static_cast<int>(NativeLayer::pendingCount()); }
std::string BackendName() { return NativeLayer::backend().name(); }
}  // namespace

HEARTH_REGISTER {
  lua::ClassBuilder<NativeLayer>("Engine.NativeLayer")
      .staticMethod<&NativeLayer::RaiseLowMemory>("RaiseLowMemory")
      .staticProperty<&Clipboard, &NativeLayer::SetClipboard>("clipboard")
      .staticProperty<&Pending>("pendingCount")
      .staticProperty<&BackendName>("backend");
}

}  // namespace engine::native
