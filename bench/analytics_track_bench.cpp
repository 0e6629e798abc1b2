// Tracking analytics events with five properties: main-thread cost per Track (the event built and queued;
// written out once a frame) and the memory 10,000 tracked events hold.
#include <chrono>
#include <cstdio>
#include <fstream>

#include "bench_support.h"
#include "engine/analytics/analytics_client.h"
#include "engine/core/application.h"

int main() {
  using namespace engine::analytics;
  hearth::bench::TempFolder tmp;
  engine::Application::SetDataFolder(tmp.File("data"));
  StartSettings s;
  s.appId = "bench";
  s.maxQueuedEvents = 100000;
  AnalyticsClient client(s);
  const nlohmann::json props{{"level", 12}, {"coins", 3400}, {"scene", "room"}, {"item", "sofa_red"}, {"first", true}};
  // Warm up the allocator and the file.
  for (int i = 0; i < 1000; ++i) client.Track("warm", props);
  client.Pump();

  constexpr int kEvents = 10000;
  const long before = hearth::bench::VmRssKiB();
  double best = 1e300;
  for (int round = 0; round < 3; ++round) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kEvents; ++i) {
      client.Track("buy_item", props);
      if (i % 100 == 99) client.Pump();  // a frame every hundred events
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    best = std::min(best, s);
  }
  client.Pump();
  const long after = hearth::bench::VmRssKiB();
  std::printf("analytics_track_bench: Track with 5 properties %.2f us per event (a frame written every 100)\n",
              best / kEvents * 1e6);
  std::printf("analytics_track_bench: resident memory after %d tracked events grew %.2f MiB (%zu queued)\n",
              3 * kEvents, (after - before) / 1024.0, client.queue().size());
  return 0;
}
