// The boot with nothing to download (the second start): `hearth run --fast --auto --until main-awake`
// on the sample package, from process start through the entry, the splash, the update check, the
// version file, the catalog check, the start button (tapped) and the script restart until Main's Awake
// and Init have run, against lua5.3 loading the same script sources from their folder and running
// Main's Awake and Init (the host's tables stubbed). --fast skips the splash's paced frames. Both are
// whole processes; lua5.3's start-up, timed on an empty chunk in the same run, is also taken out, and
// so is hearth's own (`hearth --help`: loading its libraries), to show what the boot itself costs.
#include <cstdio>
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

// Stand-ins for every host table: any field is another stand-in, any call returns one.
const char* kStubs =
    "local mt = {} mt.__index = function() return setmetatable({}, mt) end "
    "mt.__call = function() return setmetatable({}, mt) end "
    "Common = setmetatable({}, mt) Game = setmetatable({}, mt) Engine = setmetatable({}, mt) ";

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
  const std::string scripts = (content / "Assets" / "Scripts").string();
  const std::vector<std::string> peer = {
      "/usr/bin/lua5.3", "-e",
      std::string(kStubs) + "package.path = '" + scripts + "/?.lua;' .. package.path " +
          "require('Main') Awake() Init()"};
  const std::vector<std::string> peerEmpty = {"/usr/bin/lua5.3", "-e", ""};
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

  std::vector<double> ours, oursSmall, oursStartup, theirs, startup;
  for (int round = 0; round <= kRounds; ++round) {
    const double s = Timed(peerEmpty);
    const double p = Timed(peer);
    const double h = Timed(boot);
    const double hs = haveSmallFont ? Timed(bootSmallFont) : 0;
    const double he = Timed(oursEmpty);
    if (s < 0 || p < 0 || h < 0 || hs < 0 || he < 0) {
      std::fprintf(stderr, "round %d failed (lua start-up %.1f, lua %.1f, hearth %.1f)\n", round, s, p, h);
      return 1;
    }
    if (round > 0) {
      ours.push_back(h);
      oursSmall.push_back(hs);
      oursStartup.push_back(he);
      theirs.push_back(p);
      startup.push_back(s);
    }
  }
  const double h = Median(ours), p = Median(theirs), s = Median(startup);
  const double peerWork = p - s;
  std::printf("boot_awake: the sample package to Main's Awake with nothing to download, median of %d\n", kRounds);
  std::printf("  hearth run --fast, whole process     %8.1f ms\n", h);
  if (haveSmallFont) std::printf("  hearth run --fast, small UI font     %8.1f ms\n", Median(oursSmall));
  std::printf("  hearth --help (its start-up)         %8.1f ms\n", Median(oursStartup));
  std::printf("  lua5.3 require Main, Awake, Init     %8.1f ms\n", p);
  std::printf("  lua5.3 start-up (empty chunk)        %8.1f ms\n", s);
  std::printf("  ratio hearth/lua5.3                  %8.2f (whole processes; target <= 2)\n", h / p);
  if (haveSmallFont)
    std::printf("  ratio hearth/lua5.3                  %8.2f (small UI font)\n", Median(oursSmall) / p);
  if (peerWork > 0.05) {
    std::printf("  ratio hearth/lua5.3                  %8.2f (lua5.3 start-up taken out)\n", h / peerWork);
    std::printf("  ratio hearth/lua5.3                  %8.2f (both start-ups taken out)\n",
                (h - Median(oursStartup)) / peerWork);
  } else
    std::printf("  lua5.3's work is within the noise of its start-up; no ratio without it\n");
  return 0;
}
