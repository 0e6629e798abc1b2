// Catalog operations advance once per frame, after the network pump and the native layer's answers
// (their ranks), so an operation sees the transfers that completed this frame.
#include "engine/assets/catalog.h"
#include "engine/core/engine.h"

namespace engine {
namespace {
DefaultHook catalogEveryFrame(FramePhase::Pump, HookRank::Catalog, "catalog", [] { Catalog::Update(); });
}
}  // namespace engine
