// Sound advances by the fixed frame time (never scaled), in the animation step; the double, not the
// float of Time, so that frames add up to whole mixer frames.
#include "engine/audio/mixer.h"
#include "engine/core/engine.h"

namespace engine::audio {
namespace {
DefaultHook mixEveryFrame(FramePhase::Animate, HookRank::Audio, "audio", [] { Mixer::Instance().Advance(Engine::Current().options().frameTime); });
}
}  // namespace engine::audio
