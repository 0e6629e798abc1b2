// Transfers are pumped once per frame, before the behaviours start and update.
#include "engine/core/engine.h"
#include "engine/net/http_client.h"

namespace engine::net {
namespace {
DefaultHook pumpEveryFrame(FramePhase::Pump, HookRank::Network, "network", [] { HttpClient::Pump(); });
}
}  // namespace engine::net
