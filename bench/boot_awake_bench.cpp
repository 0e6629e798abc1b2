// The boot with nothing to download (the second start): `hearth run --fast --auto --until main-awake`
// on the sample package, from process start through the entry, the splash, the update check, the
// version file, the catalog check, the start button (tapped) and the script restart until Main's Awake
// and Init have run. Its peer is hearth's own start-up, `hearth --help` (loading and relocating its
// libraries, running their and its own static set-up, printing the command list): what the boot costs
// beyond that is its own work. Goals: the whole boot at most 1.5 times `--help`, and at most 25 M
// instructions of its own (counted by callgrind, the boot's count less `--help`'s; valgrind is needed
// for that figure only). Also timed: the boot with a small UI font, and with 10,000 unsent analytics
// events waiting. Exits 1 when a goal is missed.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "bench_clock.h"
#include "bench_support.h"
#include "support/nginx_server.h"
#include "support/serve_process.h"
#include "support/test_support.h"

namespace fs = std::filesystem;
using hearth::bench::Median;
using hearth::bench::NowMs;
using hearth::bench::Spawn;

namespace {

constexpr int kRounds = 7;
constexpr const char* kAddress = "127.0.0.27";

double Timed(const std::vector<std::string>& argv) {
  const double t0 = NowMs();
  const int rc = Spawn(argv);
  const double t = NowMs() - t0;
  return rc == 0 ? t : -1;
}

}  // namespace

int main() {
  const fs::path content = fs::path(HEARTH_SOURCE_DIR) / "content";
  hearth::test::TempDir work;
  const fs::path out = work.path() / "out", root = work.path() / "root", data = work.path() / "data";
  if (Spawn({HEARTH_BINARY, "pack", content.string(), out.string(), "--quiet"}) != 0) {
    std::fprintf(stderr, "hearth pack failed\n");
    return 1;
  }
  fs::create_directories(root);
  fs::rename(out / "cdn", root / "LanternHillStudio");
  const fs::path package = out / "package";
  auto settings = nlohmann::json::parse(hearth::test::ReadFile(package / "settings.json"));
  for (const char* key : {"devCheckHost", "pubCheckHost", "devGatewayHost", "relGatewayHost"}) settings[key] = kAddress;
  hearth::test::WriteFile(package / "settings.json", settings.dump());

  // The sample's version file has the debug switch on: the development check list (port 8090).
  hearth::test::ServeProcess check(
      {root.string(), kAddress, 8090, "", {"--update-answer", "true", "--package", package.string()}});
  hearth::test::NginxServer nginx({root.string(), kAddress, "", 8000});
  if (!check.ok() || !nginx.ok()) {
    std::fprintf(stderr, "servers: %s %s\n", check.error().c_str(), nginx.error().c_str());
    return 1;
  }
  const std::vector<std::string> boot = {HEARTH_BINARY, "run", "--package", package.string(), "--data", data.string(),
                                         "--fast", "--auto", "--until", "main-awake"};
  // The first start downloads what the server has; the timed ones find it all cached.
  if (Timed(boot) < 0) {
    std::fprintf(stderr, "the first boot failed\n");
    return 1;
  }
  // hearth's own start-up: loading and relocating its libraries, then printing the command list.
  const std::vector<std::string> oursEmpty = {HEARTH_BINARY, "--help"};

  // The UI's CJK font (some 20 MB) is mapped, not read; the same boot with a small font shows what the
  // font still costs (its tables parsed at start).
  const char* smallFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  std::vector<std::string> bootSmallFont = boot;
  const bool haveSmallFont = fs::exists(smallFont);
  if (haveSmallFont) {
    bootSmallFont.push_back("--ui-font");
    bootSmallFont.push_back(smallFont);
  }

  // The same data folder with the analytics queue full: 10,000 events that no receiver took.
  const fs::path dataQueued = work.path() / "data-queued";
  fs::copy(data, dataQueued, fs::copy_options::recursive);
  bool queueFilled = false;
  if (fs::exists(dataQueued / "analytics"))
    for (const auto& app : fs::directory_iterator(dataQueued / "analytics")) {
      std::string lines;
      for (int i = 1; i <= 10000; ++i)
        lines += "{\"seq\":" + std::to_string(i) + ",\"type\":\"track\",\"event\":\"level_end\",\"time\":" +
                 "1700000000000,\"properties\":{\"level\":" + std::to_string(i) + ",\"channel\":\"gp\"}}\n";
      hearth::test::WriteFile(app.path() / "queue.jsonl", lines);
      std::error_code ec;
      fs::remove(app.path() / "acked", ec);
      queueFilled = true;
    }
  std::vector<std::string> bootQueued = boot;
  bootQueued[5] = dataQueued.string();

  std::vector<double> ours, oursSmall, oursQueued, oursStartup;
  for (int round = 0; round <= kRounds; ++round) {
    const double he = Timed(oursEmpty);
    const double h = Timed(boot);
    const double hs = haveSmallFont ? Timed(bootSmallFont) : 0;
    const double hq = queueFilled ? Timed(bootQueued) : 0;
    if (h < 0 || hs < 0 || hq < 0 || he < 0) {
      std::fprintf(stderr, "round %d failed (boot %.1f, small font %.1f, queued %.1f, --help %.1f)\n", round, h, hs,
                   hq, he);
      return 1;
    }
    if (round > 0) {
      ours.push_back(h);
      oursSmall.push_back(hs);
      oursQueued.push_back(hq);
      oursStartup.push_back(he);
    }
  }
  const double h = Median(ours), e = Median(oursStartup);
  std::printf("boot_awake: the sample package to Main's Awake with nothing to download, median of %d\n", kRounds);
  std::printf("  hearth run --fast, whole process     %8.1f ms\n", h);
  if (haveSmallFont) std::printf("  hearth run --fast, small UI font     %8.1f ms\n", Median(oursSmall));
  if (queueFilled) std::printf("  hearth run --fast, 10,000 unsent events %5.1f ms\n", Median(oursQueued));
  std::printf("  hearth --help (its start-up)         %8.1f ms\n", e);
  const double ratio = h / e;
  const bool timeMet = ratio <= 1.5;
  std::printf("  ratio boot / --help                  %8.2f (goal <= 1.50: %s)\n", ratio, timeMet ? "met" : "NOT met");

  // Instructions, counted once each (the count does not vary with the machine's load).
  // HEARTH_BENCH_PROFILES=DIR keeps the two profiles for callgrind_annotate.
  const char* keep = std::getenv("HEARTH_BENCH_PROFILES");
  const std::string profiles = keep && *keep ? std::string(keep) : (work.path() / "callgrind").string();
  fs::create_directories(profiles);
  const long long helpIr = hearth::bench::CountInstructions(oursEmpty, profiles + "/help.out");
  const long long bootIr = hearth::bench::CountInstructions(boot, profiles + "/boot.out");
  bool instructionsMet = true;
  if (helpIr < 0 || bootIr < 0) {
    std::printf("  instructions: %s\n", hearth::bench::HaveValgrind()
                                           ? "callgrind failed; goal not checked"
                                           : "need valgrind (apt-get install valgrind); goal not checked");
  } else {
    const double own = static_cast<double>(bootIr - helpIr) / 1e6;
    instructionsMet = own <= 25;
    std::printf("  instructions, boot                   %8.1f M\n", static_cast<double>(bootIr) / 1e6);
    std::printf("  instructions, --help                 %8.1f M\n", static_cast<double>(helpIr) / 1e6);
    std::printf("  instructions, the boot's own work    %8.1f M (goal <= 25 M: %s)\n", own,
                instructionsMet ? "met" : "NOT met");
    if (queueFilled)
      if (const long long queuedIr = hearth::bench::CountInstructions(bootQueued, profiles + "/boot-queued.out");
          queuedIr >= 0)
        std::printf("  instructions, 10,000 unsent events   %8.1f M more\n",
                    static_cast<double>(queuedIr - bootIr) / 1e6);
  }
  return timeMet && instructionsMet ? 0 : 1;
}
