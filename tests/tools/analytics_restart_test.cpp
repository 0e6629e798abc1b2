// Analytics events tracked by scripts under `hearth exec` reach `hearth serve`'s receiver in order and
// once each, across a kill -9 of the host and its restart on the same data folder.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <thread>

#include "support/child_process.h"
#include "support/serve_process.h"
#include "support/test_support.h"
#include "support/wait_until.h"

namespace {

namespace fs = std::filesystem;
using hearth::test::ChildProcess;
using hearth::test::ReadFile;
using hearth::test::ServeProcess;
using hearth::test::TempDir;
using hearth::test::WaitUntil;
using hearth::test::WriteFile;
using namespace std::chrono_literals;

// Each run tracks "step" events with its run number, `perFrame` a frame up to `count`.
std::string TrackingScript(int run, int count, int perFrame) {
  return "Game.SDK.SDKManager.Instance:InitVanu(function() end)\n"
         "local n = 0\n"
         "function Update()\n"
         "  for _ = 1, " + std::to_string(perFrame) + " do\n"
         "    if n >= " + std::to_string(count) + " then return end\n"
         "    n = n + 1\n"
         "    Game.SDK.SDKManager.Instance:Track('step', '{\"run\":" + std::to_string(run) + ",\"n\":' .. n .. '}')\n"
         "    print('tracked ' .. n)\n"
         "    io.stdout:flush()\n"
         "  end\n"
         "end\n";
}

// The receiver's lines so far; a line it is still appending (no line break yet) is not counted.
std::vector<nlohmann::json> Received(const fs::path& file) {
  std::vector<nlohmann::json> lines;
  std::string text = fs::exists(file) ? ReadFile(file) : std::string();
  text.resize(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line))
    if (!line.empty()) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

int StepsOfRun(const std::vector<nlohmann::json>& events, int run) {
  int n = 0;
  for (const auto& e : events)
    if (e.value("event", "") == "step" && e["properties"].value("run", 0) == run) ++n;
  return n;
}

// A receiver that takes its time, so that events wait in the host's queue when it is killed.
const char* kSlowReceiver = R"({"/analytics": {"stall_seconds": 0.3}})";

TEST(AnalyticsAcrossAKill, EveryKeptEventArrivesOnceAndInOrder) {
  TempDir dir;
  const fs::path received = dir.path() / "received.jsonl";
  fs::create_directories(dir.path() / "root");
  ServeProcess server({(dir.path() / "root").string(), "127.0.0.42", 0, kSlowReceiver, {"--analytics", received.string()}});
  ASSERT_TRUE(server.ok()) << server.error();
  const fs::path package = dir.path() / "package";
  WriteFile(package / "settings.json", "{\"analyticsUrl\": \"" + server.baseUrl() + "/analytics\"}");
  WriteFile(dir.path() / "run1.lua", TrackingScript(1, 100000, 1));
  WriteFile(dir.path() / "run2.lua", TrackingScript(2, 5, 5));
  auto host = [&](const char* script) {
    return std::vector<std::string>{HEARTH_BINARY, "exec", "--package", package.string(), "--data",
                                    (dir.path() / "data").string(), (dir.path() / script).string()};
  };

  // The first host tracks an event a frame, paced to real time, and is killed while it sends.
  ChildProcess first;
  ASSERT_TRUE(first.Start(host("run1.lua"), (dir.path() / "run1.log").string()));
  ASSERT_TRUE(WaitUntil([&] { return StepsOfRun(Received(received), 1) >= 20; }, 60s))
      << ReadFile(dir.path() / "run1.log") << server.output();
  ::kill(first.pid(), SIGKILL);
  first.Stop();
  const int receivedBeforeKill = StepsOfRun(Received(received), 1);
  int tracked = 0;
  {
    const std::string log = ReadFile(dir.path() / "run1.log");
    const std::regex line(R"(tracked ([0-9]+))");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it)
      tracked = std::max(tracked, std::stoi((*it)[1].str()));
  }

  // The second host, on the same data folder, sends what the first kept, then its own five.
  ChildProcess second;
  ASSERT_TRUE(second.Start(host("run2.lua"), (dir.path() / "run2.log").string()));
  ASSERT_TRUE(WaitUntil([&] { return StepsOfRun(Received(received), 2) >= 5; }, 60s))
      << ReadFile(dir.path() / "run2.log") << server.output();
  second.Stop();

  const auto events = Received(received);
  std::map<std::string, int> ids;
  long long lastSeq = 0;
  std::vector<int> run1, run2;
  int installs = 0, entries = 0;
  for (const auto& e : events) {
    ++ids[e["id"].get<std::string>()];
    EXPECT_GT(e["seq"].get<long long>(), lastSeq) << e.dump();
    lastSeq = e["seq"].get<long long>();
    const std::string name = e.value("event", "");
    if (name == "app_install") ++installs;
    if (name == "entry") ++entries;
    if (name != "step") continue;
    (e["properties"]["run"] == 1 ? run1 : run2).push_back(e["properties"]["n"].get<int>());
    if (e["properties"]["run"] == 1) {
      EXPECT_TRUE(run2.empty()) << "an event of the first run after the second's";
    }
  }
  for (const auto& [id, count] : ids) EXPECT_EQ(count, 1) << id;
  EXPECT_EQ(installs, 1);
  EXPECT_EQ(entries, 2);
  // The first run's events are 1..K with none missing; a kill loses at most the frame it interrupted.
  for (size_t i = 0; i < run1.size(); ++i) ASSERT_EQ(run1[i], static_cast<int>(i) + 1);
  EXPECT_GE(static_cast<int>(run1.size()), receivedBeforeKill);
  EXPECT_GE(static_cast<int>(run1.size()), tracked - 1) << "tracked " << tracked;
  EXPECT_EQ(run2, (std::vector<int>{1, 2, 3, 4, 5}));
}

}  // namespace
