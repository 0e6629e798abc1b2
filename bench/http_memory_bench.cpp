// One 512 MiB download from a loopback nginx to a file: the body is streamed to disk, so resident memory
// grows by a few buffers, not by the body. Prints the peak growth of VmRSS during the download against the
// 16 MiB limit, and as the peer curl's growth for the same download: its peak resident size for it less
// its peak for a tiny file (its start-up and libraries), like with like.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_clock.h"
#include "bench_support.h"
#include "engine/net/download_handler_file.h"
#include "engine/net/http_client.h"
#include "engine/net/web_request.h"
#include "support/nginx_server.h"
#include "support/test_support.h"

namespace fs = std::filesystem;
using namespace engine::net;

namespace {

constexpr uint64_t kSize = 512ull << 20;
constexpr double kLimitMiB = 16;

}  // namespace

int main() {
  hearth::test::TempDir root, out;
  {
    // Sparse: nginx reads zeros without the disk holding them.
    std::ofstream f(root.path() / "big.bin", std::ios::binary);
  }
  fs::resize_file(root.path() / "big.bin", kSize);
  hearth::test::NginxServer nginx({root.str(), "127.0.0.23", ""});
  if (!nginx.ok()) {
    std::fprintf(stderr, "nginx: %s\n", nginx.error().c_str());
    return 1;
  }
  std::string url = nginx.baseUrl() + "/big.bin";
  fs::path target = out.path() / "big.bin";

  // Warm the client (curl and TLS set-up, first allocations) so that only the download itself is measured.
  auto warm = WebRequest::Head(url);
  warm->Send();
  warm->Wait();

  long before = hearth::bench::VmRssKiB();
  long peak = before;
  auto r = WebRequest::Get(url);
  r->SetDownloadHandler(std::make_unique<DownloadHandlerFile>(target.string()));
  double t0 = hearth::bench::NowMs();
  r->Send();
  while (!r->IsDone()) {
    HttpClient::Pump();
    HttpClient::WaitForActivity(10);
    long now = hearth::bench::VmRssKiB();
    if (now > peak) peak = now;
  }
  double ms = hearth::bench::NowMs() - t0;
  if (r->result() != WebRequestResult::Success || fs::file_size(target) != kSize) {
    std::fprintf(stderr, "download failed: %s\n", r->error().c_str());
    return 1;
  }
  fs::remove(target);

  hearth::test::WriteFile(root.path() / "tiny.bin", "x");
  long curlBig = 0, curlTiny = 0;
  int rc = hearth::bench::Spawn({"/usr/bin/curl", "-s", "--fail", "-o", target.string(), url}, &curlBig);
  int rcTiny = hearth::bench::Spawn({"/usr/bin/curl", "-s", "--fail", "-o", (out.path() / "tiny.bin").string(),
                                     nginx.baseUrl() + "/tiny.bin"}, &curlTiny);
  double growthMiB = static_cast<double>(peak - before) / 1024.0;
  std::printf("http_memory: one %llu MiB download to a file in %.0f ms\n",
              static_cast<unsigned long long>(kSize >> 20), ms);
  std::printf("  hearth VmRSS growth  %7.2f MiB (limit %.0f MiB) %s\n", growthMiB, kLimitMiB,
              growthMiB <= kLimitMiB ? "ok" : "OVER");
  if (rc == 0 && rcTiny == 0) {
    double curlGrowth = static_cast<double>(curlBig - curlTiny) / 1024.0;
    std::printf("  curl growth          %7.2f MiB (peak %.2f MiB less %.2f MiB for a tiny file)\n", curlGrowth,
                curlBig / 1024.0, curlTiny / 1024.0);
    if (curlGrowth >= 0.1) std::printf("  ratio hearth/curl growth %.2f\n", growthMiB / curlGrowth);
    else std::printf("  curl grew by less than 0.1 MiB: hearth grew %.2f MiB more\n", growthMiB - curlGrowth);
  }
  return growthMiB <= kLimitMiB ? 0 : 1;
}
