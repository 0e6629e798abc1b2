// The analytics queue read back at start: many unsent events all come back in order, a last record cut
// by a kill is dropped without harm, and events dropped by the bound stay dropped across a kill.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/analytics/event_queue.h"
#include "support/log_capture.h"
#include "support/test_support.h"

namespace {

using engine::analytics::EventQueue;
namespace fs = std::filesystem;

std::string Lines(uint64_t from, uint64_t to) {
  std::string text;
  for (uint64_t seq = from; seq <= to; ++seq)
    text += "{\"seq\":" + std::to_string(seq) + ",\"event\":\"e" + std::to_string(seq) + "\"}\n";
  return text;
}

// Every event the queue holds, oldest first, by its sequence number (checked against its name).
std::vector<uint64_t> AllSeqs(EventQueue& q) {
  std::string array;
  q.Peek(q.size() + 1, array);
  std::vector<uint64_t> seqs;
  for (const auto& e : nlohmann::json::parse(array)) {
    const uint64_t seq = e.at("seq").get<uint64_t>();
    EXPECT_EQ(e.at("event"), "e" + std::to_string(seq));
    seqs.push_back(seq);
  }
  return seqs;
}

TEST(EventQueue, ManyUnsentEventsComeBackInOrderAndACutLastRecordIsDropped) {
  hearth::test::TempDir dir;
  const fs::path folder = dir.path() / "q";
  fs::create_directories(folder);
  // 20,000 waiting, the first 100 acknowledged, the last record cut by a kill.
  hearth::test::WriteFile(folder / "acked", "100\n");
  const std::string whole = Lines(1, 20000);
  hearth::test::WriteFile(folder / "queue.jsonl", whole + "{\"seq\":20001,\"event\":\"e2");
  {
    hearth::test::LogCapture log;
    EventQueue q(folder.string(), 50000);
    ASSERT_EQ(q.size(), 19900u);
    const auto seqs = AllSeqs(q);
    ASSERT_EQ(seqs.size(), 19900u);
    for (size_t i = 0; i < seqs.size(); ++i) ASSERT_EQ(seqs[i], 101 + i);
    bool warned = false;
    for (const auto& [type, text] : log.lines()) warned = warned || text.find("cut short") != std::string::npos;
    EXPECT_TRUE(warned);
    // The cut record is gone from the file, so the next event starts a line of its own.
    q.Push("{\"event\":\"e20001\"}");
    q.Flush();
  }
  EXPECT_EQ(hearth::test::ReadFile(folder / "queue.jsonl"), whole + Lines(20001, 20001));
  EventQueue again(folder.string(), 50000);
  EXPECT_EQ(again.size(), 19901u);
  EXPECT_EQ(AllSeqs(again).back(), 20001u);
}

TEST(EventQueue, EventsDroppedByTheBoundStayDroppedAcrossAKill) {
  hearth::test::TempDir dir;
  const fs::path folder = dir.path() / "q", killed = dir.path() / "killed";
  fs::create_directories(folder);
  hearth::test::WriteFile(folder / "queue.jsonl", Lines(1, 12000));
  hearth::test::LogCapture log;
  {
    EventQueue q(folder.string(), 10000);
    EXPECT_EQ(q.size(), 10000u);
    EXPECT_EQ(q.acked(), 2000u);
    EXPECT_EQ(AllSeqs(q).front(), 2001u);
    // What a kill now leaves behind.
    fs::copy(folder, killed);
    // The receiver takes ten: that is on disk at once.
    q.Acknowledge(2010);
    EXPECT_EQ(hearth::test::ReadFile(folder / "acked"), "2010\n");
    q.Push("{\"event\":\"e12001\"}");
  }
  EventQueue afterKill(killed.string(), 10000);
  EXPECT_EQ(afterKill.size(), 10000u);
  EXPECT_EQ(AllSeqs(afterKill).front(), 2001u);
  EventQueue afterExit(folder.string(), 10000);
  EXPECT_EQ(afterExit.size(), 9991u);
  const auto seqs = AllSeqs(afterExit);
  EXPECT_EQ(seqs.front(), 2011u);
  EXPECT_EQ(seqs.back(), 12001u);
}

}  // namespace
