// Tracked events are written out and batches started once a frame, after everything else in the frame.
#include "engine/analytics/analytics_client.h"
#include "engine/core/engine.h"

namespace engine::analytics {
namespace {
DefaultHook pumpEveryFrame(FramePhase::FrameEnd, HookRank::Analytics, "analytics", [] {
  if (auto* c = AnalyticsClient::Default()) c->Pump();
});
}
}  // namespace engine::analytics
