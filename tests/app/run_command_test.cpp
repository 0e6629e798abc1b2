// `hearth run` as a player's phone would run it: the sample content packed by `hearth pack`, the update
// check and the content on loopback servers, the process killed mid-download and started again, and
// the exit codes of a boot that stops elsewhere.
#include <gtest/gtest.h>
#include <signal.h>
#include <zlib.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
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

const fs::path kContent = fs::path(HEARTH_SOURCE_DIR) / "content";

std::optional<uint32_t> FileCrc(const fs::path& p) {
  if (!fs::exists(p)) return std::nullopt;
  const std::string bytes = ReadFile(p);
  return static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

class HearthRun : public ::testing::Test {
 protected:
  std::string address;
  TempDir work_;
  std::unique_ptr<ServeProcess> check_, cdn_;

  fs::path Package() const { return work_.path() / "out" / "package"; }
  fs::path Root() const { return work_.path() / "root"; }
  fs::path Data() const { return work_.path() / "data"; }
  fs::path CdnFolder() const { return Root() / "LanternHillStudio" / "Android"; }

  // The sample content packed once, served from the test's own loopback address.
  void Pack(const std::string& addr) {
    address = addr;
    ChildProcess pack;
    const std::string log = (work_.path() / "pack.log").string();
    ASSERT_TRUE(pack.Start({HEARTH_BINARY, "pack", kContent.string(), (work_.path() / "out").string(), "--quiet"}, log));
    ASSERT_TRUE(WaitUntil([&] { return !pack.Running(); }, std::chrono::seconds(120)));
    ASSERT_EQ(pack.Stop(), 0) << ReadFile(log);
    fs::create_directories(Root());
    fs::rename(work_.path() / "out" / "cdn", Root() / "LanternHillStudio");
    nlohmann::json settings = nlohmann::json::parse(ReadFile(Package() / "settings.json"));
    for (const char* key : {"devCheckHost", "pubCheckHost", "devGatewayHost", "relGatewayHost"}) settings[key] = address;
    WriteFile(Package() / "settings.json", settings.dump());
  }

  // The update check on the development list's port (the sample's version file has the debug switch on)
  // and the content gateway's port.
  void StartServers(const std::string& cdnFaults = "") {
    check_ = std::make_unique<ServeProcess>(
        ServeProcess::Options{Root().string(), address, 8090, "", {"--update-answer", "true", "--package", Package().string()}});
    ASSERT_TRUE(check_->ok()) << check_->error();
    cdn_ = std::make_unique<ServeProcess>(ServeProcess::Options{Root().string(), address, 8000, cdnFaults, {}});
    ASSERT_TRUE(cdn_->ok()) << cdn_->error();
  }

  struct Result {
    int code = -1;
    std::string log;
  };
  Result RunHearth(std::vector<std::string> extra, std::chrono::seconds limit = std::chrono::seconds(240)) {
    std::vector<std::string> argv = {HEARTH_BINARY, "run", "--package", Package().string(), "--data", Data().string(),
                                     "--fast"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    ChildProcess p;
    const std::string log = (work_.path() / "run.log").string();
    Result r;
    if (!p.Start(argv, log)) return r;
    const bool ended = WaitUntil([&] { return !p.Running(); }, limit);
    r.code = p.Stop();
    r.log = ReadFile(log);
    if (!ended) r.code = -2;
    return r;
  }

  // Every remote bundle of the served catalog: its name, hash and CRC.
  struct Bundle {
    std::string name, hash;
    uint32_t crc;
  };
  std::vector<Bundle> ServedBundles() const {
    std::vector<Bundle> out;
    auto catalog = nlohmann::json::parse(ReadFile(CdnFolder() / "catalog_1.json"));
    for (const auto& l : catalog["locations"]) {
      if (!l.contains("data") || !l["data"].contains("bundleName")) continue;
      out.push_back({l["data"]["bundleName"], l["data"]["hash"], l["data"]["crc"]});
    }
    return out;
  }
  // The cached copy of a bundle, where the download queue keeps it: a folder per bundle, a file per hash.
  fs::path CachedCopy(const Bundle& b) const {
    return Data() / "CatalogCache" / fs::path(b.name).stem() / (b.hash + ".bundle");
  }
};

TEST_F(HearthRun, KilledDuringTheDownloadTheNextBootFetchesOnlyWhatIsMissing) {
  Pack("127.0.13.61");
  // One bundle hangs: the others finish and are recorded while it waits.
  StartServers(R"({"/LanternHillStudio/Android/pets.bundle": {"stall_seconds": 600}})");
  ChildProcess boot;
  const std::string log = (work_.path() / "first.log").string();
  ASSERT_TRUE(boot.Start({HEARTH_BINARY, "run", "--package", Package().string(), "--data", Data().string(), "--fast",
                          "--auto", "--until", "start-button"},
                         log));
  const fs::path index = Data() / "CatalogCache" / "CustomCached.txt";
  ASSERT_TRUE(WaitUntil([&] { return ReadFile(index).find("room_spring") != std::string::npos; }, std::chrono::seconds(120)))
      << ReadFile(log);
  ASSERT_TRUE(boot.Running()) << "still waiting for the hanging bundle";
  ::kill(boot.pid(), SIGKILL);
  boot.Stop();

  // Started again against a healthy server: only the bundle that did not arrive is fetched.
  check_.reset();
  cdn_.reset();
  StartServers();
  Result second = RunHearth({"--auto", "--until", "main-awake"});
  ASSERT_EQ(second.code, 0) << second.log;
  EXPECT_NE(cdn_->output().find("GET /LanternHillStudio/Android/pets.bundle"), std::string::npos) << cdn_->output();
  EXPECT_EQ(cdn_->output().find("room_spring.bundle"), std::string::npos) << "downloaded again: " << cdn_->output();
  EXPECT_NE(second.log.find("sample game: Awake"), std::string::npos);

  int cached = 0;
  for (const Bundle& b : ServedBundles()) {
    SCOPED_TRACE(b.name);
    if (auto crc = FileCrc(CachedCopy(b))) {
      ++cached;
      EXPECT_EQ(*crc, b.crc) << "a cached bundle with a wrong CRC";
    }
  }
  EXPECT_GE(cached, 2) << "room_spring and pets are cached";
}

// Where the boot stops short of the awaited event, the run says why and exits with its own code.
TEST_F(HearthRun, ABootThatStopsElsewhereExitsWithTheReason) {
  Pack("127.0.13.62");
  StartServers();
  struct Row {
    std::vector<std::string> args;
    int code;
    const char* reason;
  };
  const std::vector<Row> rows = {
      {{"--until", "main-awake"}, 4, "the boot waits at a prompt"},
      {{"--auto", "--until", "NO_SUCH_EVENT", "--timeout", "3"}, 7, "no NO_SUCH_EVENT within 3 s"},
      {{"--until"}, 2, "--until needs an event"},
      {{"--tap", "12"}, 2, "--tap needs a screen point"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.args[0] + " " + (row.args.size() > 1 ? row.args[1] : ""));
    Result r = RunHearth(row.args);
    EXPECT_EQ(r.code, row.code) << r.log;
    EXPECT_NE(r.log.find(row.reason), std::string::npos) << r.log;
  }
}

TEST_F(HearthRun, RetryPromptThatKeepsFailingEndsTheAutomaticRun) {
  Pack("127.0.13.63");
  fs::remove(CdnFolder() / "catalog_1.hash");
  StartServers();
  Result r = RunHearth({"--auto", "--until", "main-awake"});
  EXPECT_EQ(r.code, 6) << r.log;
  EXPECT_NE(r.log.find("the boot stops at the retry prompt"), std::string::npos) << r.log;
  // Neither the confirm (retry) nor giving up enters the game here.
  EXPECT_EQ(r.log.find("splash: start button"), std::string::npos);
}

}  // namespace

namespace {

// The server's content wants a newer app and the popup offers only quitting: its confirm ends the run.
TEST_F(HearthRun, StoreUpdatePromptWithoutContinueQuitsWithItsCode) {
  Pack("127.0.13.64");
  std::string version = ReadFile(Package() / "aa" / "version.txt");
  version.replace(version.find("app_ver = '1.0.0'"), 17, "app_ver = '0.9.0'");
  version.replace(version.find("hotupdate_type = 0"), 18, "hotupdate_type = 2");
  WriteFile(Package() / "aa" / "version.txt", version);
  StartServers();
  Result r = RunHearth({"--auto", "--until", "main-awake"});
  EXPECT_EQ(r.code, 5) << r.log;
  EXPECT_NE(r.log.find("the store-update popup asks for a newer app"), std::string::npos) << r.log;
  EXPECT_NE(r.log.find("splash: store-update prompt"), std::string::npos) << r.log;
}

}  // namespace

namespace {

// The boot's analytics events, in the order the player meets them, as the persisted queue holds them.
TEST_F(HearthRun, BootAnalyticsEventsComeInTheirOrder) {
  Pack("127.0.13.65");
  StartServers();
  Result r = RunHearth({"--auto", "--until", "main-awake"});
  ASSERT_EQ(r.code, 0) << r.log;
  std::vector<std::string> seen;
  for (const auto& app : fs::directory_iterator(Data() / "analytics")) {
    std::istringstream lines(ReadFile(app.path() / "queue.jsonl"));
    for (std::string line; std::getline(lines, line);) {
      auto e = nlohmann::json::parse(line, nullptr, false);
      if (e.is_discarded() || e.value("type", "") != "track") continue;
      const std::string name = e.value("event", "");
      if (name != "entry" && name.rfind("db_", 0) != 0) continue;
      const auto& p = e["properties"];
      seen.push_back(p.contains("init_step") ? name + ":" + p["init_step"].dump() : name);
    }
  }
  const std::vector<std::string> expected = {"entry",     "db_init:1",      "db_init:2", "db_init:3",
                                             "db_click_entry", "db_init:4", "db_init:5"};
  EXPECT_EQ(seen, expected);
}

}  // namespace
