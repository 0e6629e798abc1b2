// 200 files of 256 KiB from a loopback nginx to disk, five at a time: WebRequest with file handlers
// against curl --parallel --parallel-max 5 fetching the same URLs. Prints the median wall times and the
// ratio hearth/curl.

#include <cstdio>
#include <deque>
#include <filesystem>
#include <random>

#include "bench_clock.h"
#include "engine/net/download_handler_file.h"
#include "engine/net/http_client.h"
#include "engine/net/web_request.h"
#include "support/nginx_server.h"
#include "support/test_support.h"

namespace fs = std::filesystem;
using namespace engine::net;
using hearth::bench::Median;
using hearth::bench::NowMs;

namespace {

// Also the count RunHearth waits for and Verify checks, so the list of URLs must hold exactly this
// many entries.
constexpr int kFiles = 200;
constexpr size_t kSize = 256 * 1024;
constexpr int kParallel = 5;
constexpr int kRounds = 7;

// Returns the wall time in ms, or a negative value when a download failed.
double RunHearth(const std::vector<std::string>& urls, const fs::path& out) {
  std::deque<size_t> waiting;
  for (size_t i = 0; i < urls.size(); ++i) waiting.push_back(i);
  int running = 0, done = 0, failed = 0;
  // A std::function rather than a plain lambda, because the completion callback calls it again by
  // name to refill the slot it has just freed.
  std::function<void()> startNext = [&] {
    while (running < kParallel && !waiting.empty()) {
      size_t i = waiting.front();
      waiting.pop_front();
      auto r = WebRequest::Get(urls[i]);
      r->SetDownloadHandler(std::make_unique<DownloadHandlerFile>((out / ("f" + std::to_string(i) + ".bin")).string()));
      // The callback holds references to this function's locals. That works because the loop below
      // does not leave before every download has reported back.
      r->SetCompleted([&](WebRequest& req) {
        // The slot must be given up before startNext runs; otherwise running would still equal
        // kParallel and nothing new would start.
        --running;
        ++done;
        // A failed download still counts as done, so one failure cannot keep the loop from ending.
        if (req.result() != WebRequestResult::Success) ++failed;
        startNext();
      });
      // Counted before Send, so the count is already right if the completion should come during
      // that call.
      ++running;
      r->Send();
    }
  };
  double t0 = NowMs();
  startNext();
  while (done < kFiles) {
    HttpClient::Pump();
    HttpClient::WaitForActivity(10);
  }
  double t = NowMs() - t0;
  return failed ? -1 : t;
}

double RunCurl(const fs::path& config) {
  double t0 = NowMs();
  // With --fail an HTTP error gives a non-zero exit code; without it curl would save the error
  // page and report success. The time covers the whole process, from start to exit.
  int rc = hearth::bench::Spawn({"/usr/bin/curl", "--parallel", "--parallel-max", std::to_string(kParallel), "-s",
                                 "--fail", "-K", config.string()});
  double t = NowMs() - t0;
  return rc == 0 ? t : -1;
}

// Compares every file byte for byte. It runs after both sides have been timed, so reading the
// files back costs neither of them anything.
bool Verify(const fs::path& out, const std::string& expect) {
  for (int i = 0; i < kFiles; ++i) {
    if (hearth::test::ReadFile(out / ("f" + std::to_string(i) + ".bin")) != expect) return false;
  }
  return true;
}

}  // namespace

int main() {
  hearth::test::TempDir root, work;
  // The fixed seed gives the same bytes on every run. All files share this one body, so a single
  // string is enough to verify them all.
  std::mt19937 gen(1);
  std::string body(kSize, '\0');
  for (auto& c : body) c = static_cast<char>(gen());
  for (int i = 0; i < kFiles; ++i) hearth::test::WriteFile(root.path() / ("b" + std::to_string(i) + ".bundle"), body);
  hearth::test::NginxServer nginx({root.str(), "127.0.0.23", ""});
  if (!nginx.ok()) {
    std::fprintf(stderr, "nginx: %s\n", nginx.error().c_str());
    return 1;
  }
  std::vector<std::string> urls;
  std::string config;
  fs::path curlOut = work.path() / "curl";
  for (int i = 0; i < kFiles; ++i) {
    urls.push_back(nginx.baseUrl() + "/b" + std::to_string(i) + ".bundle");
    // In a curl config each output line belongs to the url line before it, so the two are written
    // as a pair.
    config += "url = \"" + urls.back() + "\"\noutput = \"" + (curlOut / ("f" + std::to_string(i) + ".bin")).string() + "\"\n";
  }
  hearth::test::WriteFile(work.path() / "curl.cfg", config);
  // curl's start-up: the same command fetching one tiny file.
  hearth::test::WriteFile(root.path() / "tiny.bin", "x");
  hearth::test::WriteFile(work.path() / "tiny.cfg",
                          "url = \"" + nginx.baseUrl() + "/tiny.bin\"\noutput = \"" + (work.path() / "tiny.out").string() + "\"\n");

  std::vector<double> hearthTimes, curlTimes, startupTimes;
  for (int round = 0; round <= kRounds; ++round) {  // round 0 warms caches and connections
    fs::path out = work.path() / "hearth";
    // Both output folders are emptied each round, so that Verify cannot pass on files left by an
    // earlier one.
    fs::remove_all(out);
    fs::remove_all(curlOut);
    fs::create_directories(out);
    fs::create_directories(curlOut);
    double h = RunHearth(urls, out);
    double c = RunCurl(work.path() / "curl.cfg");
    double s0 = RunCurl(work.path() / "tiny.cfg");
    if (h < 0 || c < 0 || s0 < 0 || !Verify(out, body) || !Verify(curlOut, body)) {
      std::fprintf(stderr, "a download failed or came out wrong (hearth %.1f, curl %.1f)\n", h, c);
      return 1;
    }
    // The loop runs eight times and records seven, which leaves the median a true middle value.
    if (round > 0) {
      hearthTimes.push_back(h);
      curlTimes.push_back(c);
      startupTimes.push_back(s0);
    }
  }
  double h = Median(hearthTimes), c = Median(curlTimes), s0 = Median(startupTimes);
  std::printf("http_download: %d x %zu KiB, %d at a time, median of %d\n", kFiles, kSize / 1024, kParallel, kRounds);
  std::printf("  hearth WebRequest  %8.1f ms\n  curl --parallel    %8.1f ms\n  ratio hearth/curl  %8.2f (target <= 1.10)\n",
              h, c, h / c);
  // With curl at 100 ms, its start-up at 10 ms and hearth at 99 ms, the ratio is 99 / 90 = 1.10.
  // The floor of 0.001 ms keeps the divisor positive should the start-up median come out as large
  // as the full run.
  std::printf("  curl start-up      %8.1f ms (one tiny file, same run)\n  curl less start-up %8.1f ms\n"
              "  ratio hearth/(curl less start-up) %.2f\n",
              s0, c - s0, h / std::max(c - s0, 1e-3));
  return 0;
}
