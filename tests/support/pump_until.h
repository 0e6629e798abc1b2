#pragma once
// Frame-like pumping for network tests: pump, wait for activity, until a condition holds or time runs out.
#include <chrono>

#include "engine/net/http_client.h"

namespace hearth::test {

template <typename Pred>
bool PumpUntil(Pred done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    engine::net::HttpClient::Pump();
    if (!done()) engine::net::HttpClient::WaitForActivity(5);
  }
  return true;
}

}  // namespace hearth::test
