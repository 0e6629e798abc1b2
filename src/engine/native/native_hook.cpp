// Native answers reach the game once per frame, before the behaviours update.
#include "engine/core/engine.h"
#include "engine/native/native_layer.h"

namespace engine::native {
namespace {
DefaultHook deliverEveryFrame(FramePhase::Pump, HookRank::Native, "native", [] { NativeLayer::Pump(); });
}
}  // namespace engine::native
