// Loading every asset of a 256 MiB bundle (256 text assets of 1 MiB) against reading the same file
// with `cat` into /dev/null, both from the page cache; cat's start-up (cat of a one-byte file) is taken
// out. Prints MB/s of both and the ratio: once as the loader runs (its entries checked on up to 8
// threads), and once with the whole process held to one CPU, so that one CPU's work is set against cat's
// one thread.
#include <sched.h>

#include <cstdio>
#include <memory>

#include "bench_support.h"
#include "engine/assets/bundle.h"

using namespace hearth::bench;

int main() {
  TempFolder dir;
  const std::string path = dir.File("big.bundle");
  constexpr size_t kEntry = 1u << 20;
  constexpr int kEntries = 256;
  {
    engine::BundleWriter w;
    std::string text = WordsText(kEntry, 7);
    for (int i = 0; i < kEntries; ++i) {
      text[0] = static_cast<char>('a' + i % 26);  // every entry different
      char name[64];
      std::snprintf(name, sizeof name, "Assets/Big/part%03d.txt", i);
      w.Add(name, engine::AssetType::Text, text);
    }
    w.Write(path);
  }
  WriteBytes(dir.File("tiny"), "x", 1);
  const uint64_t bytes = static_cast<uint64_t>(kEntry) * kEntries;
  System("cat " + Quote(path) + " > /dev/null");  // into the page cache

  std::unique_ptr<engine::Bundle> loaded;
  size_t assets = 0;
  auto ours = [&] {
    std::string error;
    loaded.reset(engine::Bundle::LoadFromFile(path, 0, error));
    if (!loaded) throw std::runtime_error(error);
    assets = loaded->LoadAllAssets().size();
  };
  auto drop = [&] { loaded.reset(); };
  PairTimes t = BestOf3Pair([&] { System("cat " + Quote(path) + " > /dev/null"); }, ours, drop);
  double startup = BestOf3Command("cat " + Quote(dir.File("tiny")) + " > /dev/null");
  if (assets != kEntries) throw std::runtime_error("not every asset loaded");
  std::printf("cat start-up %.4f s taken out of %.4f s; hearth %.4f s for %zu assets\n", startup, t.peer, t.ours, assets);
  Report("bundle load, 256 MiB, up to 8 threads", bytes, t.ours, std::max(1e-9, t.peer - startup));

  // One CPU: the threads the loader starts inherit the affinity, so they take turns on it.
  cpu_set_t all, one;
  if (sched_getaffinity(0, sizeof all, &all) != 0) throw std::runtime_error("cannot read the CPU affinity");
  int cpu = 0;
  while (cpu < CPU_SETSIZE && !CPU_ISSET(cpu, &all)) ++cpu;
  CPU_ZERO(&one);
  CPU_SET(cpu, &one);
  if (sched_setaffinity(0, sizeof one, &one) != 0) throw std::runtime_error("cannot hold the process to one CPU");
  PairTimes single = BestOf3Pair([&] { System("cat " + Quote(path) + " > /dev/null"); }, ours, drop);
  const double singleStartup = BestOf3Command("cat " + Quote(dir.File("tiny")) + " > /dev/null");
  sched_setaffinity(0, sizeof all, &all);
  if (assets != kEntries) throw std::runtime_error("not every asset loaded on one CPU");
  Report("bundle load, 256 MiB, one CPU", bytes, single.ours, std::max(1e-9, single.peer - singleStartup));
  return 0;
}
