// Per-frame cost of HttpClient::Pump with five slow transfers running (nginx throttles each to a trickle),
// against the bare libcurl loop (curl_multi_perform + curl_multi_info_read) over five equal transfers.
// Frames are spaced 1 ms apart so that data arrives between pumps as it does in a game.
#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "bench_clock.h"
#include "engine/net/http_client.h"
#include "engine/net/web_request.h"
#include "support/nginx_server.h"
#include "support/test_support.h"

namespace fs = std::filesystem;
using namespace engine::net;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kTransfers = 5;
constexpr int kFrames = 3000;

double Micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// Reporting the full size tells libcurl that everything was taken; a smaller number would make it
// end the transfer with a write error.
size_t Discard(char*, size_t size, size_t n, void*) { return size * n; }

}  // namespace

int main() {
  hearth::test::TempDir root;
  { std::ofstream f(root.path() / "slow.bin", std::ios::binary); }
  // At 16 KiB per second, 64 MiB takes 4,096 seconds, far longer than the benchmark runs, so no
  // transfer finishes while it is being measured.
  fs::resize_file(root.path() / "slow.bin", 64ull << 20);
  // The limit applies to each request by itself, so both sides get the same trickle on each of
  // their five transfers.
  hearth::test::NginxServer nginx({root.str(), "127.0.0.23", "    location /slow/ { alias " + root.str() + "/; limit_rate 16k; }\n"});
  if (!nginx.ok()) {
    std::fprintf(stderr, "nginx: %s\n", nginx.error().c_str());
    return 1;
  }
  std::string url = nginx.baseUrl() + "/slow/slow.bin";

  // Idle: nothing running.
  auto t0 = Clock::now();
  for (int i = 0; i < 100000; ++i) HttpClient::Pump();
  double idle = Micros(Clock::now() - t0) / 100000;

  // hearth: five transfers, all past their headers before measuring.
  std::vector<std::shared_ptr<WebRequest>> requests;
  for (int i = 0; i < kTransfers; ++i) {
    auto r = WebRequest::Get(url);
    r->SetDownloadHandler(nullptr);
    r->Send();
    requests.push_back(r);
  }
  // Connecting and reading headers must not fall into the measured frames. The wait ends once
  // every request has body bytes, or after 2,000 rounds, in which case measuring starts anyway.
  for (int i = 0; i < 2000; ++i) {
    HttpClient::Pump();
    bool all = true;
    for (auto& r : requests) all = all && r->downloadedBytes() > 0;
    if (all) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  Clock::duration spent{};
  for (int f = 0; f < kFrames; ++f) {
    auto a = Clock::now();
    HttpClient::Pump();
    // Only the Pump call is added up; the sleep that spaces the frames stays outside the clock.
    spent += Clock::now() - a;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Has to be read before the aborts below, as it shows whether all five were still running
  // through the measurement.
  size_t running = HttpClient::ActiveCount();
  uint64_t received = 0;
  for (auto& r : requests) {
    received += r->downloadedBytes();
    r->Abort();
  }
  // One more pump after the aborts, before the peer opens its own transfers.
  HttpClient::Pump();
  double hearth = Micros(spent) / kFrames;

  // Peer: the same loop on a bare multi handle.
  CURLM* multi = curl_multi_init();
  std::vector<CURL*> easies;
  for (int i = 0; i < kTransfers; ++i) {
    CURL* e = curl_easy_init();
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Discard);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_multi_add_handle(multi, e);
    easies.push_back(e);
  }
  int still = 0;
  // The bare loop has no byte count to watch, so it gets a fixed 200 rounds, at least 200 ms, to
  // get past connecting.
  for (int i = 0; i < 200; ++i) {
    curl_multi_perform(multi, &still);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  Clock::duration peerSpent{};
  for (int f = 0; f < kFrames; ++f) {
    auto a = Clock::now();
    curl_multi_perform(multi, &still);
    int left = 0;
    // Messages are drained and dropped, so that the peer also pays for asking about finished
    // transfers in each frame.
    while (curl_multi_info_read(multi, &left)) {
    }
    peerSpent += Clock::now() - a;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  for (CURL* e : easies) {
    // An easy handle must leave the multi handle before it is cleaned up, and the multi handle
    // goes last.
    curl_multi_remove_handle(multi, e);
    curl_easy_cleanup(e);
  }
  curl_multi_cleanup(multi);
  double peer = Micros(peerSpent) / kFrames;

  std::printf("http_pump: %d frames, %d throttled transfers running (%zu still running at the end, %llu bytes in)\n",
              kFrames, kTransfers, running, static_cast<unsigned long long>(received));
  std::printf("  idle Pump               %8.3f us\n", idle);
  // Going over the limit only changes the printed word; the exit code stays 0.
  std::printf("  hearth Pump per frame   %8.2f us (limit 20 us) %s\n", hearth, hearth <= 20 ? "ok" : "OVER");
  std::printf("  bare curl multi loop    %8.2f us\n  ratio hearth/curl       %8.2f\n", peer, hearth / peer);
  return 0;
}
