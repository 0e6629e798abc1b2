// Catalog operations advance once per frame, right after the network pump.
#include "engine/assets/catalog.h"
#include "engine/core/engine.h"

namespace engine {
namespace {
DefaultHook catalogEveryFrame(FramePhase::Pump, [] { Catalog::Update(); });
}
}  // namespace engine
