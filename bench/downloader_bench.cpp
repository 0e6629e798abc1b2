// 200 bundles of 256 KiB from a loopback nginx through the download queue (five at once, frames
// stepping as in the game) against curl --parallel --parallel-max 5 fetching the same URLs to disk.
// Prints the median wall times and the ratio hearth/curl.
#include <cstdio>
#include <filesystem>
#include <random>

#include "bench_clock.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/net/http_client.h"
#include "host/boot/game_define.h"
#include "host/net/downloader.h"
#include "support/nginx_server.h"
#include "support/test_support.h"

namespace fs = std::filesystem;
using hearth::bench::Median;
using hearth::bench::NowMs;

namespace {

constexpr int kFiles = 200;
constexpr size_t kSize = 256 * 1024;
constexpr int kRounds = 7;

double RunDownloader(const fs::path& data) {
  engine::Application::SetDataFolder(data.string());
  Common::Utils::Downloader::ResetCachedList();
  engine::Engine engine{engine::EngineOptions{1.0 / 60, true}};
  std::vector<std::shared_ptr<Common::Utils::DownloadItem>> items;
  for (int i = 0; i < kFiles; ++i)
    items.push_back(std::make_shared<Common::Utils::DownloadItem>(
        Game::GameDefine::ASSETS_CDN_URL() + "/b" + std::to_string(i) + ".bundle", "", "h" + std::to_string(i), 0, kSize));
  double t0 = NowMs();
  auto result = Common::Utils::Downloader::CreateDownload(items);
  // Frames back to back, as a headless run with --fast steps them.
  while (!result->IsDone()) engine.Step();
  double t = NowMs() - t0;
  return result->IsSuccess() ? t : -1;
}

double RunCurl(const fs::path& config) {
  double t0 = NowMs();
  int rc = hearth::bench::Spawn({"/usr/bin/curl", "--parallel", "--parallel-max", "5", "-s", "--fail", "-K", config.string()});
  double t = NowMs() - t0;
  return rc == 0 ? t : -1;
}

}  // namespace

int main() {
  engine::Log::SetFilter(engine::LogType::Error);  // the queue logs every item; measure the transfer
  hearth::test::TempDir root, work;
  std::mt19937 gen(7);
  std::string body(kSize, '\0');
  for (auto& c : body) c = static_cast<char>(gen());
  for (int i = 0; i < kFiles; ++i) hearth::test::WriteFile(root.path() / "Android" / ("b" + std::to_string(i) + ".bundle"), body);
  hearth::test::NginxServer nginx({root.str(), "127.0.0.24", ""});
  if (!nginx.ok()) {
    std::fprintf(stderr, "nginx: %s\n", nginx.error().c_str());
    return 1;
  }
  Game::GameDefine::SetASSETS_CDN_URL(nginx.baseUrl() + "/Android");
  std::string config;
  fs::path curlOut = work.path() / "curl";
  for (int i = 0; i < kFiles; ++i)
    config += "url = \"" + nginx.baseUrl() + "/Android/b" + std::to_string(i) + ".bundle\"\noutput = \"" +
              (curlOut / ("f" + std::to_string(i) + ".bin")).string() + "\"\n";
  hearth::test::WriteFile(work.path() / "curl.cfg", config);

  std::vector<double> ours, theirs;
  for (int round = 0; round <= kRounds; ++round) {  // round 0 warms caches
    fs::path data = work.path() / ("data" + std::to_string(round));
    fs::remove_all(curlOut);
    fs::create_directories(curlOut);
    double h = RunDownloader(data);
    double c = RunCurl(work.path() / "curl.cfg");
    if (h < 0 || c < 0 || hearth::test::ReadFile(data / "CatalogCache/b9/h9.bundle") != body) {
      std::fprintf(stderr, "a download failed (hearth %.1f, curl %.1f)\n", h, c);
      return 1;
    }
    fs::remove_all(data);
    if (round > 0) {
      ours.push_back(h);
      theirs.push_back(c);
    }
  }
  double h = Median(ours), c = Median(theirs);
  std::printf("downloader: %d x %zu KiB through the download queue, 5 at a time, median of %d\n", kFiles, kSize / 1024, kRounds);
  std::printf("  hearth Downloader  %8.1f ms\n  curl --parallel    %8.1f ms\n  ratio hearth/curl  %8.2f (target <= 1.10)\n", h, c,
              h / c);
  return 0;
}
