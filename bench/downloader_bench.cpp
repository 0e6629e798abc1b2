// 200 bundles of 256 KiB from a loopback nginx through the download queue (five at once, frames
// stepping as in the game) against curl --parallel --parallel-max 5 fetching the same URLs to disk.
// curl's own process start-up is timed in the same run on a one-byte download and taken out of its
// figure; both figures and both ratios are printed. The queue's cache index is written durably (file and
// folder synced) as in the game; the cost of that sync per index write is measured and printed too.
#include <cstdio>
#include <filesystem>
#include <random>

#include "bench_clock.h"
#include "engine/core/application.h"
#include "engine/core/atomic_file_writer.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/net/http_client.h"
#include "host/common/game_define.h"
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

// Milliseconds per atomic write of `bytes` into `folder`, durable or not (median of 15).
double IndexWriteMs(const fs::path& folder, const std::string& bytes, engine::AtomicFileWriter::Sync sync) {
  std::vector<double> times;
  for (int i = 0; i < 15; ++i) {
    const double t0 = NowMs();
    engine::AtomicFileWriter w((folder / "CustomCached.txt").string(), sync);
    w.Write(bytes.data(), bytes.size());
    w.Commit();
    times.push_back(NowMs() - t0);
  }
  return Median(times);
}

}  // namespace

int main() {
  engine::Log::SetFilter(engine::LogType::Error);  // the queue logs every item; measure the transfer
  hearth::test::TempDir root, work;
  std::mt19937 gen(7);
  std::string body(kSize, '\0');
  for (auto& c : body) c = static_cast<char>(gen());
  for (int i = 0; i < kFiles; ++i) hearth::test::WriteFile(root.path() / "Android" / ("b" + std::to_string(i) + ".bundle"), body);
  hearth::test::WriteFile(root.path() / "Android/tiny.bin", "t");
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
  // The same command on one byte: what curl costs before and after any transfer (exec, libraries, TLS
  // set-up of the library, the connection, the exit).
  hearth::test::WriteFile(work.path() / "tiny.cfg", "url = \"" + nginx.baseUrl() + "/Android/tiny.bin\"\noutput = \"" +
                                                         (work.path() / "tiny.out").string() + "\"\n");

  std::vector<double> ours, theirs, startup;
  for (int round = 0; round <= kRounds; ++round) {  // round 0 warms caches
    fs::path data = work.path() / ("data" + std::to_string(round));
    fs::remove_all(curlOut);
    fs::create_directories(curlOut);
    double s = RunCurl(work.path() / "tiny.cfg");
    double h = RunDownloader(data);
    double c = RunCurl(work.path() / "curl.cfg");
    if (s < 0 || h < 0 || c < 0 || hearth::test::ReadFile(data / "CatalogCache/b9/h9.bundle") != body) {
      std::fprintf(stderr, "a download failed (tiny %.1f, hearth %.1f, curl %.1f)\n", s, h, c);
      return 1;
    }
    fs::remove_all(data);
    if (round > 0) {
      ours.push_back(h);
      theirs.push_back(c);
      startup.push_back(s);
    }
  }
  const double h = Median(ours), c = Median(theirs), s = Median(startup);
  const double transfer = c - s;

  // The price of durability: one index of this queue's size, written with and without the syncs.
  std::string index;
  for (int i = 0; i < kFiles; ++i)  // an index entry is some 200 bytes
    index += "\"b" + std::to_string(i) + ".bundle\":{\"m_Key\":\"b" + std::to_string(i) +
             ".bundle\",\"m_Path\":\"/CatalogCache\",\"m_CachedHash\":{\"h\":0},\"m_Hash\":\"h\",\"m_Crc\":0,"
             "\"m_IsDone\":true,\"RetryCount\":4,\"TotalSize\":262144,\"CurrentSize\":262144,\"Percent\":1},";
  fs::create_directories(work.path() / "index");
  const double durable = IndexWriteMs(work.path() / "index", index, engine::AtomicFileWriter::Sync::Durable);
  const double fast = IndexWriteMs(work.path() / "index", index, engine::AtomicFileWriter::Sync::Fast);

  std::printf("downloader: %d x %zu KiB through the download queue, 5 at a time, median of %d\n", kFiles, kSize / 1024, kRounds);
  std::printf("  hearth Downloader (index synced)  %8.1f ms\n", h);
  std::printf("  curl --parallel, whole process    %8.1f ms\n", c);
  std::printf("  curl start-up (one-byte run)      %8.1f ms\n", s);
  std::printf("  curl without its start-up         %8.1f ms\n", transfer);
  std::printf("  ratio hearth/curl                 %8.2f (whole process)\n", h / c);
  std::printf("  ratio hearth/curl                 %8.2f (start-up taken out; target <= 1.10)\n", h / transfer);
  std::printf("  index write of %zu KiB: %.2f ms synced, %.2f ms without sync\n", index.size() / 1024, durable, fast);
  return 0;
}
