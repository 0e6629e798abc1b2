// The download queue against a real CDN (nginx on loopback): five at once, the cache index, retries,
// the retry popup, CRC checks, paths that would leave the cache folder, resuming in a new run and a full
// disk.
#include <gtest/gtest.h>

#include "support/log_capture.h"
#include <zlib.h>

#include <filesystem>
#include <functional>
#include <mutex>
#include <utility>

#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/net/http_client.h"
#include "host/common/game_define.h"
#include "host/boot/hint_view.h"
#include "engine/net/download_handler_file.h"
#include "host/net/downloader.h"
#include "support/file_size_limit.h"
#include "support/loopback_http_server.h"
#include "support/nginx_server.h"
#include "support/serve_process.h"
#include "support/test_support.h"

namespace {

using namespace Common::Utils;
using hearth::test::ReadFile;
using hearth::test::TempDir;
using hearth::test::WriteFile;

// CRC-32 as zlib computes it from a start value of 0, the checksum the items expect for their
// bodies.
uint32_t Crc(const std::string& s) {
  return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
}

// What the launcher installs in the game: a download out of retries asks through its popup.
void PromptThroughThePopup() {
  // The link is static and serves all items at once. The retry callback moves into the popup and
  // runs when a test confirms it.
  DownloadItem::links().retryPrompt = [](const std::string& text, std::function<void()> retry) {
    Game::HintView::Show(text, std::move(retry));
  };
}

// Gives each test its own data folder for the cache, a folder served by nginx, an engine that
// moves only when stepped, and a log capture. The queue, its index and the popup are static, so
// SetUp and TearDown must clear what would otherwise pass from one test to the next.
class Downloads : public ::testing::Test {
 protected:
  void SetUp() override {
    // The data folder comes first because the cache lies below it. The index is forgotten next, so
    // that it is read from this folder and not kept from an earlier test.
    engine::Application::SetDataFolder(data.str());
    Game::GameDefine::Reset();
    Downloader::ResetCachedList();
    ASSERT_TRUE(cdn.ok()) << cdn.error();
    Game::GameDefine::SetASSETS_CDN_URL(cdn.baseUrl() + "/Android");
    // What the launcher installs in the game: the retry prompt is its popup.
    PromptThroughThePopup();
  }
  void TearDown() override {
    // The prompt is static and would stay installed for tests that do not use this fixture.
    DownloadItem::links() = {};
    Downloader::ResetCachedList();
    Game::GameDefine::Reset();
  }
  // Puts the body on the server at once and returns an item whose URL, CRC and size match it. A
  // second call with the same name therefore changes what the server sends for the items made
  // before.
  std::shared_ptr<DownloadItem> Bundle(const std::string& name, const std::string& body, const std::string& hash,
                                       bool withCrc = true) {
    WriteFile(root.path() / "Android" / name, body);
    return std::make_shared<DownloadItem>(Game::GameDefine::ASSETS_CDN_URL() + "/" + name, "", hash,
                                          withCrc ? Crc(body) : 0, body.size());
  }
  // Steps frames until the queue is done or the popup opens.
  void Run(const DownloadResult& r, int maxFrames = 3000) {
    // An open popup must end the loop, because an item out of retries waits for the player and the
    // queue is not done until then. The frame limit only keeps a stuck queue from hanging the
    // test, so callers check the outcome themselves.
    for (int i = 0; i < maxFrames && !r.IsDone() && !Game::HintView::IsOpen(); ++i) {
      engine.Step();
      engine::net::HttpClient::WaitForActivity(2);
    }
  }
  // A warning or error line containing `part`.
  bool Logged(const std::string& part) const {
    for (const auto& [type, text] : log.lines())
      if (type != engine::LogType::Log && text.find(part) != std::string::npos) return true;
    return false;
  }

  TempDir data, root;
  // Declared after root, whose path it needs, and so destroyed before that folder is removed.
  hearth::test::NginxServer cdn{{root.str(), "127.0.0.23", ""}};
  engine::Engine engine{engine::EngineOptions{1.0 / 60, true}};
  hearth::test::LogCapture log;
};

TEST_F(Downloads, DownloadsRecordsAndSkipsWhatIsHeld) {
  std::vector<std::shared_ptr<DownloadItem>> items;
  // Each body repeats one letter and has its own length: item 3 is 1003 times "d" under the hash
  // "h3".
  for (int i = 0; i < 7; ++i) items.push_back(Bundle("b" + std::to_string(i) + ".bundle", std::string(1000 + i, 'a' + i), "h" + std::to_string(i)));
  // The counter is static and may already hold downloads of earlier tests, so only the difference
  // is compared.
  const int before = Downloader::DownloadingCount();
  auto result = Downloader::CreateDownload(items);
  // CreateDownload starts transfers itself: before the first frame, five of the seven items are
  // running and two wait.
  EXPECT_EQ(result->downloader()->Downloading.size(), 5u) << "five at once";
  EXPECT_EQ(result->downloader()->DownloadItems.size(), 2u);
  Run(*result);
  ASSERT_TRUE(result->IsDone());
  EXPECT_TRUE(result->IsSuccess());
  EXPECT_EQ(Downloader::DownloadingCount() - before, 7);
  EXPECT_EQ(result->CurrentSize(), result->TotalSize());
  EXPECT_FLOAT_EQ(result->Percent(), 1.f);
  // The folder is the key without its extension and the file is named by the hash, so b3.bundle
  // with h3 becomes b3/h3.bundle.
  const std::string path = items[3]->GetCachePath("h3");
  EXPECT_EQ(path, data.str() + "/CatalogCache/b3/h3.bundle");
  EXPECT_EQ(ReadFile(path), std::string(1003, 'd'));
  // A CRC of 0 matches any stored one, so the hash alone decides.
  EXPECT_TRUE(Downloader::IsUrlCached(Game::GameDefine::ASSETS_CDN_URL() + "/b3.bundle", "h3", 0));
  EXPECT_EQ(Downloader::GetUrlCachedPath(Game::GameDefine::ASSETS_CDN_URL() + "/b3.bundle", "h3"), path);

  // A new run: the index on disk knows what is held; one new and one held bundle queue one item.
  Downloader::ResetCachedList();
  // b0 is held from the first run and is not queued again, yet its 1000 bytes stay in the total
  // beside the 5 of the new bundle.
  auto again = Downloader::CreateDownload({Bundle("b0.bundle", std::string(1000, 'a'), "h0"), Bundle("new.bundle", "fresh", "n1")});
  EXPECT_EQ(again->downloader()->TotalCount(), 1);
  EXPECT_EQ(again->TotalSize(), 1000u + 5u) << "the total counts held bundles too";
  Run(*again);
  EXPECT_TRUE(again->IsSuccess());
  // A deleted file makes the index forget that version.
  std::filesystem::remove(path);
  EXPECT_FALSE(Downloader::IsUrlCached(Game::GameDefine::ASSETS_CDN_URL() + "/b3.bundle", "h3", 0));
  auto index = nlohmann::json::parse(ReadFile(Downloader::CachedFile()));
  EXPECT_TRUE(index.contains("new.bundle"));
  // Under each hash the index keeps the CRC of the stored body.
  EXPECT_EQ(index["new.bundle"]["m_CachedHash"]["n1"], Crc("fresh"));
  EXPECT_EQ(ReadFile(Downloader::CachedFile()).find('\n'), std::string::npos) << "one line";
}

TEST_F(Downloads, ANewVersionReplacesTheOldFile) {
  auto v1 = Bundle("ui.bundle", "version one", "aaa");
  auto r1 = Downloader::CreateDownload({v1});
  Run(*r1);
  ASSERT_TRUE(r1->IsSuccess());
  // The key is the same and only the hash differs, so both versions belong in CatalogCache/ui,
  // where the second displaces the first.
  auto v2 = Bundle("ui.bundle", "version two!", "bbb");
  auto r2 = Downloader::CreateDownload({v2});
  Run(*r2);
  ASSERT_TRUE(r2->IsSuccess());
  EXPECT_FALSE(std::filesystem::exists(data.path() / "CatalogCache/ui/aaa.bundle")) << "one version per item";
  EXPECT_EQ(ReadFile(data.path() / "CatalogCache/ui/bbb.bundle"), "version two!");
}

TEST_F(Downloads, FailuresRetryThenAskThePlayer) {
  // Nothing is at this URL yet, so each attempt fails. The size of 10 already fits the file
  // written further down.
  auto item = std::make_shared<DownloadItem>(Game::GameDefine::ASSETS_CDN_URL() + "/missing.bundle", "", "m1", 0, 10);
  auto result = Downloader::CreateDownload({item});
  Run(*result);
  ASSERT_TRUE(Game::HintView::IsOpen()) << "after 1 + 4 attempts the popup asks";
  EXPECT_EQ(Game::HintView::lastContent(), "下载失败，请重试！");
  EXPECT_FALSE(Game::HintView::cancelShown());
  // The count starts at 4 and runs down, so 0 means that all retries were used.
  EXPECT_EQ(item->RetryCount(), 0);
  EXPECT_FALSE(result->IsDone()) << "the item is not given up";
  // The file appears on the server; confirming restarts the download.
  WriteFile(root.path() / "Android/missing.bundle", "0123456789");
  // Confirming runs the callback the popup was given. The file has to be on the server before
  // that, since the download starts over from here.
  Game::HintView::Confirm();
  Run(*result);
  EXPECT_TRUE(result->IsSuccess());
  EXPECT_EQ(ReadFile(item->GetCachePath("m1")), "0123456789");
}

TEST_F(Downloads, ACrcMismatchIsNotCached) {
  auto item = Bundle("bad.bundle", "served bytes", "c1");
  // The server still sends what Bundle wrote. Only the expected checksum changes, so the transfer
  // itself succeeds and the check after it fails, which uses up retries like any other failure.
  item->m_Crc = Crc("other bytes");
  auto result = Downloader::CreateDownload({item});
  Run(*result);
  ASSERT_TRUE(Game::HintView::IsOpen());
  EXPECT_FALSE(std::filesystem::exists(item->GetCachePath("c1")));
  EXPECT_TRUE(Logged("differs from the expected"));
  EXPECT_FALSE(Downloader::IsUrlCached(Game::GameDefine::ASSETS_CDN_URL() + "/bad.bundle", "c1", 0));
  // The popup's state is static, and one left open would end Run at once in a later test.
  Game::HintView::Cancel();
}

TEST_F(Downloads, PathsThatLeaveTheCacheAreRefused) {
  // Each case spoils one part of the cache path: the key climbs out, the hash climbs out, the
  // folder climbs out, or the folder lacks its leading slash.
  struct Case {
    const char* key;
    const char* hash;
    const char* path;
  };
  const Case cases[] = {{"../../escape.bundle", "h", ""}, {"ok.bundle", "../x", ""}, {"ok.bundle", "h", "/../outside"},
                        {"ok.bundle", "h", "relative"}};
  for (const auto& c : cases) {
    auto item = std::make_shared<DownloadItem>(Game::GameDefine::ASSETS_CDN_URL() + "/" + c.key, c.path, c.hash, 0, 1);
    auto result = Downloader::CreateDownload({item});
    // A refusal is final: it uses no retries and opens no popup, so a few frames are enough for
    // the queue to be done.
    Run(*result, 10);
    EXPECT_TRUE(result->IsDone()) << c.key << " " << c.hash << " " << c.path;
    EXPECT_FALSE(result->IsSuccess());
    EXPECT_EQ(result->downloader()->FailedCount(), 1);
  }
  EXPECT_TRUE(Logged("leaves the cache folder"));
  EXPECT_FALSE(Game::HintView::IsOpen());
  // From CatalogCache, two steps up lead to the parent of the data folder, which is where the
  // first case would have landed.
  EXPECT_FALSE(std::filesystem::exists(data.path().parent_path() / "escape"));
}

TEST_F(Downloads, ACorruptIndexIsReportedAndTreatedAsEmpty) {
  // The index is read on first use, and SetUp has made the queue forget it, so the next call to
  // CachedList meets this broken text.
  WriteFile(Downloader::CachedFile(), "{not json");
  EXPECT_TRUE(Downloader::CachedList().empty());
  EXPECT_TRUE(Logged("unreadable"));
  auto result = Downloader::CreateDownload({Bundle("x.bundle", "x", "x1")});
  Run(*result);
  EXPECT_TRUE(result->IsSuccess());
  // The finished download writes the index anew, which replaces the broken text with valid JSON.
  EXPECT_NO_THROW(nlohmann::json::parse(ReadFile(Downloader::CachedFile())));
}

TEST(DownloadItem, TimeoutsKeysAndVersionRules) {
  TempDir data;
  engine::Application::SetDataFolder(data.str());
  Game::GameDefine::Reset();
  // No server is needed, since nothing is transferred. The address is set before the item exists
  // because keys and URLs are taken relative to it.
  Game::GameDefine::SetASSETS_CDN_URL("http://cdn/Android");
  DownloadItem item("http://cdn/Android/ui_main.bundle", "/CatalogCache", "abc", 7, 100);
  EXPECT_EQ(item.m_Key, "ui_main.bundle");
  EXPECT_EQ(DownloadItem::GetDownloadUrl("ui_main.bundle"), "http://cdn/Android/ui_main.bundle");
  EXPECT_EQ(item.GetCachedFolderName(), "ui_main");
  // An item built from a URL starts with 4 retries, a default one with 2.
  EXPECT_EQ(item.RetryCount(), 4);
  EXPECT_EQ(DownloadItem().RetryCount(), 2);
  EXPECT_FALSE(item.IsVersionCached("abc", 0));
  // Stores the CRC under the hash but does not mark the item as done, and both are needed before a
  // version counts as cached.
  item.UpdateCacedVersion("abc", 7);
  EXPECT_FALSE(item.IsVersionCached("abc", 0)) << "needs m_IsDone";
  item.m_IsDone = true;
  EXPECT_TRUE(item.IsVersionCached("abc", 0)) << "CRC 0 matches any";
  EXPECT_TRUE(item.IsVersionCached("abc", 7));
  EXPECT_FALSE(item.IsVersionCached("abc", 8));
  struct Timeout {
    uint64_t size;
    int seconds;
  };
  // The values fit 100 KiB per second held between 20 and 120 seconds: 1 MiB would need about 10
  // and gets 20, 10 MiB need 102.4 and get 102, 50 MiB would need 512 and get 120. A size of 0
  // gives 0.
  for (auto t : {Timeout{0, 0}, Timeout{1 << 20, 20}, Timeout{10 << 20, 102}, Timeout{50 << 20, 120}})
    EXPECT_EQ(DownloadItem::TimeoutSeconds(t.size), t.seconds) << t.size;
  item.SetCurrentSize(50);
  // A lower report, as from an attempt that starts over, must not pull the progress back.
  item.SetCurrentSize(10);
  EXPECT_EQ(item.CurrentSize(), 50u) << "never decreases";
  Game::GameDefine::Reset();
}

}  // namespace

namespace {

TEST(DownloadResume, ARetryAfterACutTransferAsksOnlyForTheRest) {
  TempDir data, root;
  std::string body(300000, '\0');
  // The pattern repeats every 256 bytes. The cut at 100000 is no multiple of that, so a rest
  // fetched from the start and appended there would not match.
  for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 7 + 3);
  WriteFile(root.path() / "Android/part.bundle", body);
  // The rule cuts the first reply after 100000 of the 300000 bytes and applies once, so the retry
  // is served to its end.
  hearth::test::ServeProcess server{
      {root.str(), "127.0.0.25", 0, R"({"/Android/part.bundle": {"close_after_bytes": 100000, "times": 1}})", {}}};
  ASSERT_TRUE(server.ok()) << server.error();
  engine::Application::SetDataFolder(data.str());
  Game::GameDefine::Reset();
  Downloader::ResetCachedList();
  Game::GameDefine::SetASSETS_CDN_URL(server.baseUrl() + "/Android");
  engine::Engine engine{engine::EngineOptions{1.0 / 60, true}};
  auto item = std::make_shared<DownloadItem>(server.baseUrl() + "/Android/part.bundle", "", "p1", Crc(body), body.size());
  auto result = Downloader::CreateDownload({item});
  // The limit is real time and not a number of frames, because the server and the wait before the
  // retry both take time that frames do not measure.
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!result->IsDone() && std::chrono::steady_clock::now() < end) {
    engine.Step();
    engine::net::HttpClient::WaitForActivity(2);
  }
  ASSERT_TRUE(result->IsSuccess());
  EXPECT_EQ(ReadFile(item->GetCachePath("p1")), body);
  EXPECT_EQ(item->RetryCount(), 3) << "one retry was used";
  // Status 206 shows that a range was asked for and granted. A fetch from the start would have
  // been answered with 200.
  EXPECT_TRUE(server.WaitForOutput("GET /Android/part.bundle -> 206")) << server.output();
  // 100000 bytes of the first attempt and 200000 of the second make up the whole bundle.
  EXPECT_EQ(result->CurrentSize(), body.size()) << "the bytes of the first attempt count too";
  EXPECT_EQ(result->TotalSize(), body.size()) << "the rest's length is not the bundle's size";
  // The partial file must not stay beside the finished one.
  EXPECT_FALSE(std::filesystem::exists(item->GetCachePath("p1") + ".part"));
  Downloader::ResetCachedList();
  Game::GameDefine::Reset();
}

}  // namespace

namespace {

TEST(DownloadServerDown, RetriesThenAsksThePlayer) {
  TempDir data;
  engine::Application::SetDataFolder(data.str());
  Game::GameDefine::Reset();
  Downloader::ResetCachedList();
  // Port 9 on a loopback address nobody listens on: every attempt is refused.
  Game::GameDefine::SetASSETS_CDN_URL("http://127.0.0.26:9/Android");
  engine::Engine engine{engine::EngineOptions{1.0 / 60, true}};
  PromptThroughThePopup();
  auto item = std::make_shared<DownloadItem>("http://127.0.0.26:9/Android/x.bundle", "", "x", 0, 10);
  auto result = Downloader::CreateDownload({item});
  // The four retry delays add up to 0.5 + 1 + 2 + 4 = 7.5 seconds, which fits well within this
  // limit.
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The loop waits for the popup and not for the result, because an item out of retries stays in
  // the queue and the result is not done.
  while (!Game::HintView::IsOpen() && std::chrono::steady_clock::now() < end) {
    engine.Step();
    engine::net::HttpClient::WaitForActivity(2);
  }
  EXPECT_TRUE(Game::HintView::IsOpen());
  EXPECT_FALSE(result->IsDone());
  EXPECT_FALSE(std::filesystem::exists(item->GetCachePath("x")));
  Game::HintView::Cancel();
  Downloader::ResetCachedList();
  Game::GameDefine::Reset();
}

}  // namespace

namespace {

// The index must not vouch for a file that is gone: after A was cached, B started (deleting A's file) and
// the run ended before B finished, asking for A again downloads it.
TEST_F(Downloads, AnIndexEntryCountsOnlyWhileItsFileIsThere) {
  auto a = Bundle("ui.bundle", "version A bytes", "A");
  auto r1 = Downloader::CreateDownload({a});
  Run(*r1);
  ASSERT_TRUE(r1->IsSuccess());
  // B starts (B is not on the server, so its transfer cannot finish) and the run ends.
  auto b = std::make_shared<DownloadItem>(Game::GameDefine::ASSETS_CDN_URL() + "/ui.bundle", "", "B", 0, 10);
  // Creating the download starts the transfer at once, and that start already deletes the file of
  // version A. No frame is stepped before the index is forgotten, so B does not complete.
  auto r2 = Downloader::CreateDownload({b});
  ASSERT_EQ(r2->downloader()->Downloading.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(data.path() / "CatalogCache/ui/A.bundle")) << "one version per item";
  Downloader::ResetCachedList();  // a new run: only the index on disk is known
  // The index on disk still names version A. Trusting it without looking for the file would leave
  // the queue empty and the bundle absent.
  auto again = Downloader::CreateDownload({Bundle("ui.bundle", "version A bytes", "A")});
  EXPECT_EQ(again->downloader()->TotalCount(), 1) << "A is downloaded again";
  Run(*again);
  ASSERT_TRUE(again->IsSuccess());
  EXPECT_EQ(ReadFile(data.path() / "CatalogCache/ui/A.bundle"), "version A bytes");
  EXPECT_EQ(again->CurrentSize(), again->TotalSize());

  // With a CRC, a file of another size than was stored is not the version either.
  WriteFile(data.path() / "CatalogCache/ui/A.bundle", "cut");
  // The index holds a size of 15 for this version and the file now has 3 bytes, so it no longer
  // counts.
  EXPECT_FALSE(Downloader::IsUrlCached(Game::GameDefine::ASSETS_CDN_URL() + "/ui.bundle", "A", 0));
  Downloader::ResetCachedList();
  auto third = Downloader::CreateDownload({Bundle("ui.bundle", "version A bytes", "A")});
  EXPECT_EQ(third->downloader()->TotalCount(), 1) << "a changed file is fetched again";
  Run(*third);
  EXPECT_TRUE(third->IsSuccess());
  EXPECT_EQ(ReadFile(data.path() / "CatalogCache/ui/A.bundle"), "version A bytes");
  auto index = nlohmann::json::parse(ReadFile(Downloader::CachedFile()));
  // "version A bytes" is 15 characters long.
  EXPECT_EQ(index["ui.bundle"]["m_CachedSize"]["A"], 15);
}

TEST_F(Downloads, AnItemWithoutAHashIsRefused) {
  auto item = Bundle("nohash.bundle", "bytes", "");
  auto result = Downloader::CreateDownload({item});
  // The hash gives the cached file its name, so without one there is no path to write to and the
  // item is given up without retries.
  Run(*result, 10);
  ASSERT_TRUE(result->IsDone());
  EXPECT_EQ(result->downloader()->FailedCount(), 1);
  EXPECT_TRUE(Logged("has no hash"));
  EXPECT_FALSE(std::filesystem::exists("/CatalogCache")) << "never the folder path itself, at the root";
  EXPECT_FALSE(std::filesystem::exists(data.path() / "CatalogCache" / "nohash"));
}

TEST_F(Downloads, NumbersOutOfRangeCostOnlyTheirIndexEntry) {
  // Seven entries break one rule each, such as 4294967296, which is one more than 32 bits can
  // hold, or 1.5, which is not whole. The last entry is good and uses 4294967295, the largest
  // value that fits.
  WriteFile(Downloader::CachedFile(), R"({"a.b":{"m_Key":"a.b","m_Crc":1e31},)"
                                      R"("c.d":{"m_Key":"c.d","m_CachedHash":{"h":-1e12}},)"
                                      R"("e.f":{"m_Key":"e.f","m_Crc":1.5},)"
                                      R"("g.h":{"m_Key":"g.h","m_Crc":4294967296},)"
                                      R"("i.j":{"m_Key":"i.j","m_Crc":-1},)"
                                      R"("k.l":{"m_Key":"k.l","m_CachedSize":{"h":1e300}},)"
                                      R"("m.n":"not an object",)"
                                      R"("ok.bundle":{"m_Key":"ok.bundle","m_Crc":4294967295,"m_CachedHash":{"h":4.0e9},"m_IsDone":true}})");
  auto& list = Downloader::CachedList();
  ASSERT_EQ(list.size(), 1u);
  const auto& ok = list.at("ok.bundle");
  EXPECT_EQ(ok->m_Crc, 4294967295u);
  ASSERT_EQ(ok->m_CachedHash.size(), 1u);
  // 4.0e9 is written as a floating-point number but is whole and in range, so it is accepted.
  EXPECT_EQ(ok->m_CachedHash[0].second, 4000000000u);
  // One error for each bad entry, and none for the good one.
  EXPECT_EQ(log.Errors().size(), 7u);
  for (const char* key : {"a.b", "c.d", "e.f", "g.h", "i.j", "k.l", "m.n"}) EXPECT_TRUE(Logged(std::string("entry ") + key)) << key;
}

TEST_F(Downloads, AFailureWithNothingRunningDrainsTheRest) {
  // The hash climbs out of the cache folder, so this item is refused while CreateDownload runs,
  // before the two behind it have started.
  auto refused = std::make_shared<DownloadItem>(Game::GameDefine::ASSETS_CDN_URL() + "/r.bundle", "", "../x", 0, 1);
  auto b = Bundle("b.bundle", "bbb", "b1");
  auto c = Bundle("c.bundle", "ccc", "c1");
  auto result = Downloader::CreateDownload({refused, b, c});
  // No frame is stepped here. With no transfer running, nothing later would move the queue on, so
  // it has to be finished when CreateDownload returns.
  ASSERT_TRUE(result->IsDone()) << "the waiting items are given up with the failed one";
  // One refused item and two that were waiting make 3 failures, and the same three end up in
  // DoneList.
  EXPECT_EQ(result->downloader()->FailedCount(), 3);
  EXPECT_EQ(result->downloader()->SucceesCount(), 0);
  EXPECT_EQ(result->downloader()->DoneList.size(), 3u);
  EXPECT_TRUE(result->downloader()->DownloadItems.empty());
  EXPECT_FALSE(result->IsSuccess());
  // The bundle is valid and on the server, but it was given up before any transfer.
  EXPECT_FALSE(std::filesystem::exists(b->GetCachePath("b1")));
}

TEST_F(Downloads, TheServersSizeIsTakenAsTrue) {
  const std::string body(5000, 's');
  WriteFile(root.path() / "Android/sized.bundle", body);
  // Built by hand and not through Bundle, so that the item can claim 100 bytes while the file has
  // 5000.
  auto item = std::make_shared<DownloadItem>(Game::GameDefine::ASSETS_CDN_URL() + "/sized.bundle", "", "z1", Crc(body), 100);
  auto result = Downloader::CreateDownload({item});
  EXPECT_EQ(result->TotalSize(), 100u) << "the catalog's size until the server tells";
  Run(*result);
  ASSERT_TRUE(result->IsSuccess());
  EXPECT_TRUE(Logged("init size->100 real size->5000"));
  EXPECT_EQ(item->TotalSize(), 5000u);
  // The total of the result has to follow the item's. Against the old 100, the 5000 received bytes
  // would give a progress of 50 instead of 1.
  EXPECT_EQ(result->TotalSize(), 5000u);
  EXPECT_FLOAT_EQ(result->Percent(), 1.f);
}

TEST_F(Downloads, TwoItemsForOneUrlAreOneTransfer) {
  const std::string body(50000, 'z');
  // A separate object with the same URL and hash, as when a list names one bundle twice.
  auto first = Bundle("same.bundle", body, "s1");
  auto second = Bundle("same.bundle", body, "s1");
  auto result = Downloader::CreateDownload({first, second});
  // The two are merged when the queue is built, so the size also counts once: 50000 and not
  // 100000.
  EXPECT_EQ(result->downloader()->TotalCount(), 1);
  EXPECT_EQ(result->TotalSize(), body.size());
  Run(*result);
  ASSERT_TRUE(result->IsSuccess());
  EXPECT_EQ(ReadFile(first->GetCachePath("s1")), body);
  EXPECT_EQ(result->CurrentSize(), result->TotalSize());
  // Both items share one cache path and one partial file, so two transfers at a time would write
  // into each other.
  EXPECT_FALSE(std::filesystem::exists(first->GetCachePath("s1") + ".part"));
}

TEST(DownloadItem, RetriesWaitLongerEachTime) {
  // The delay doubles with each retry. Retries are numbered from 1, so retry 3 reads entry 2 and
  // waits 2 seconds. The loop runs to MaxRetryCount, so raising that needs more entries here.
  const double expected[] = {0.5, 1, 2, 4};
  for (int retry = 1; retry <= DownloadItem::MaxRetryCount; ++retry)
    EXPECT_DOUBLE_EQ(DownloadItem::RetryDelaySeconds(retry), expected[retry - 1]) << retry;
}

// An error page is no size for the bundle, each failed attempt says why, and the retry waits.
TEST(DownloadFailures, AnErrorPageKeepsTheSizeAndTheFailureIsLogged) {
  TempDir data, root;
  const std::string body(4000, 'q');
  WriteFile(root.path() / "Android/err.bundle", body);
  // The rule answers the first request with 503 and applies once, so the retry gets the bundle.
  hearth::test::ServeProcess server{{root.str(), "127.0.0.27", 0, R"({"/Android/err.bundle": {"status": 503, "times": 1}})", {}}};
  ASSERT_TRUE(server.ok()) << server.error();
  engine::Application::SetDataFolder(data.str());
  Game::GameDefine::Reset();
  Downloader::ResetCachedList();
  Game::GameDefine::SetASSETS_CDN_URL(server.baseUrl() + "/Android");
  hearth::test::LogCapture log;
  engine::Engine engine{engine::EngineOptions{1.0 / 60, true}};
  auto item = std::make_shared<DownloadItem>(server.baseUrl() + "/Android/err.bundle", "", "e1", Crc(body), body.size());
  auto result = Downloader::CreateDownload({item});
  auto logged = [&](const std::string& part) {
    for (const auto& [type, text] : log.lines())
      if (type == engine::LogType::Warning && text.find(part) != std::string::npos) return true;
    return false;
  };
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Stops at the first logged failure, while the retry is still waiting, so that the size can be
  // checked before a good reply could correct it.
  while (!logged("failed: status 503") && std::chrono::steady_clock::now() < end) {
    engine.Step();
    engine::net::HttpClient::WaitForActivity(2);
  }
  ASSERT_TRUE(logged("failed: status 503; retry 1 in 0.5 s"));
  // Read before the next step, so the time measured from here covers the wait for the retry.
  const double failedAt = engine::Time::time();
  EXPECT_EQ(item->TotalSize(), body.size()) << "the error page's length is not the bundle's size";
  while (!result->IsDone() && std::chrono::steady_clock::now() < end) {
    engine.Step();
    engine::net::HttpClient::WaitForActivity(2);
  }
  ASSERT_TRUE(result->IsSuccess());
  EXPECT_GE(engine::Time::time() - failedAt, 0.5) << "the retry waited";
  EXPECT_FALSE(logged("init size->")) << "no size was taken from the error page";
  EXPECT_EQ(result->CurrentSize(), body.size());
  EXPECT_FLOAT_EQ(result->Percent(), 1.f);
  Downloader::ResetCachedList();
  Game::GameDefine::Reset();
}

}  // namespace

namespace {

// A CDN for one bundle that answers byte ranges and If-Range as a server should, can cut its next reply
// after some bytes (the connection drops, as when the game is killed), and counts the body bytes it
// sends per request.
class RangeCdn {
 public:
  // What one request asked for and what it was given, kept so that tests can tell a resumed
  // transfer from a whole one.
  struct Request {
    std::string range, ifRange;
    int status = 0;
    uint64_t bytesSent = 0;
  };

  RangeCdn() {
    server_.server().Get("/Android/big.bundle", [this](const httplib::Request& req, httplib::Response& res) {
      // Ranges are answered here; the library must not cut the body a second time.
      const_cast<httplib::Request&>(req).ranges.clear();
      // The handler runs on a server thread while the test calls Serve and requests from its own.
      std::lock_guard<std::mutex> lock(mutex_);
      Request seen{req.get_header_value("Range"), req.get_header_value("If-Range"), 200, 0};
      size_t from = 0;
      // A range is granted only without a validator or with one that names the current body.
      // Otherwise the reply is the whole body with status 200, which tells the client that its
      // partial file is of no use.
      if (seen.range.starts_with("bytes=") && (seen.ifRange.empty() || seen.ifRange == etag_)) {
        // Skips the 6 characters of "bytes=" and stops at the dash, so "bytes=380000-" gives
        // 380000.
        from = std::stoul(seen.range.substr(6));
        seen.status = 206;
        // The last position is inclusive, hence size - 1: resuming at 380000 of 400000 gives
        // "bytes 380000-399999/400000".
        res.set_header("Content-Range", "bytes " + std::to_string(from) + "-" + std::to_string(body_.size() - 1) + "/" +
                                            std::to_string(body_.size()));
      }
      res.status = seen.status;
      res.set_header("ETag", etag_);
      // The entry is remembered by index, because a later request can make the vector move its
      // elements.
      const size_t index = requests_.size();
      requests_.push_back(seen);
      // A copy, so that a later Serve does not change a reply that is still being sent.
      const std::string part = body_.substr(from);
      // Takes the cut and clears it in one step, so it hits one reply and the next is sent whole.
      const size_t cut = std::exchange(cutAfter_, 0);
      // The full length is announced even when a cut is set, so the client can tell that bytes are
      // lacking. The provider is called again with a growing offset: for a cut at 380000 it sends
      // 23 chunks of 16384, then 3168 bytes, and returns false on the next call.
      res.set_content_provider(part.size(), "application/octet-stream",
                               [this, part, cut, index](size_t offset, size_t, httplib::DataSink& sink) {
                                 if (cut && offset >= cut) return false;  // the connection drops
                                 const size_t end = std::min(part.size(), cut ? cut : part.size());
                                 const size_t n = std::min<size_t>(end - offset, 16384);
                                 if (!sink.write(part.data() + offset, n)) return false;
                                 // The handler has returned and released the mutex by the time the
                                 // body is sent, so locking again does not block.
                                 std::lock_guard<std::mutex> lock(mutex_);
                                 requests_[index].bytesSent += n;
                                 return true;
                               });
    });
    // The route is registered before the start, so no request can arrive without it.
    started_ = server_.Start();
  }
  bool ok() const { return started_; }
  std::string baseUrl() const { return server_.baseUrl(); }
  // Swaps body and validator under one lock, so no request sees the one without the other. A
  // cutAfter of 0 means no cut, any other value hits the next request only. The recorded requests
  // stay.
  void Serve(std::string body, std::string etag, size_t cutAfter = 0) {
    std::lock_guard<std::mutex> lock(mutex_);
    body_ = std::move(body);
    etag_ = std::move(etag);
    cutAfter_ = cutAfter;
  }
  // Returns a copy, since a reply in progress may still change the list.
  std::vector<Request> requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }

 private:
  std::mutex mutex_;
  std::string body_, etag_;
  size_t cutAfter_ = 0;
  std::vector<Request> requests_;
  // Declared after the state its handler uses, and so destroyed before it.
  hearth::test::LoopbackHttpServer server_{"127.0.0.28"};
  bool started_ = false;
};

// Fills n bytes so that misplaced data shows. The i / 977 term shifts the sequence every 977
// bytes, which keeps it from being a plain cycle of 256, and the seed tells two versions of a
// bundle apart.
std::string Pattern(size_t n, int seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 13 + seed + i / 977);
  return s;
}

// One run of the game, as far as the download queue knows: its engine, and an index read from disk.
// Ending it forgets everything in memory, as a killed process does.
class GameRun {
 public:
  // Clears only what lives in memory. The data folder stays as the fixture set it, so files and
  // index of the run before are found again.
  explicit GameRun(const std::string& cdn) {
    Downloader::ResetCachedList();
    Game::GameDefine::Reset();
    Game::GameDefine::SetASSETS_CDN_URL(cdn + "/Android");
  }
  // This body runs before the members are destroyed, so the static state is cleared while the
  // engine still exists.
  ~GameRun() {
    Downloader::ResetCachedList();
    Game::GameDefine::Reset();
  }
  // Steps frames until `done` or the deadline.
  bool StepUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < end) {
      engine_.Step();
      engine::net::HttpClient::WaitForActivity(2);
    }
    // Asked once more, so a condition met by the last step counts even when the deadline has
    // passed.
    return done();
  }
  hearth::test::LogCapture log;

 private:
  engine::Engine engine_{engine::EngineOptions{1.0 / 60, true}};
};

// Plays several runs of the game within one test. The data folder and the server belong to the
// fixture and last throughout, while each GameRun brings its own engine and forgets the index when
// it ends, so a later run knows only what is on disk.
class DownloadRestart : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Application::SetDataFolder(data.str());
    ASSERT_TRUE(cdn.ok());
  }
  // The hash is the same for any body, so both runs use one cache path and the second finds the
  // partial file of the first, even when the content on the server has changed.
  std::shared_ptr<DownloadItem> Item(const std::string& body) {
    return std::make_shared<DownloadItem>(cdn.baseUrl() + "/Android/big.bundle", "", "h1", Crc(body), body.size());
  }
  // The first run: the transfer is cut after `cut` bytes and the run ends before any retry.
  void FirstRunIsCut(const std::string& body, size_t cut) {
    // The quotes belong to the value, since HTTP writes an ETag in quotes.
    cdn.Serve(body, "\"v1\"", cut);
    GameRun run(cdn.baseUrl());
    auto item = Item(body);
    auto result = Downloader::CreateDownload({item});
    // Stops at the first failure line. The retry waits 0.5 seconds, so the run ends with the
    // partial file still in place.
    ASSERT_TRUE(run.StepUntil([&] {
      for (const auto& [type, text] : run.log.lines())
        if (text.find("failed:") != std::string::npos) return true;
      return false;
    }));
    partial = item->GetCachePath("h1") + ".part";
    ASSERT_TRUE(std::filesystem::exists(partial));
    // The bytes that arrived must all be in the file by now, because its size decides where the
    // next run resumes.
    EXPECT_EQ(std::filesystem::file_size(partial), cut);
  }
  // A second run fetching the bundle to the end.
  std::shared_ptr<DownloadItem> SecondRun(const std::string& body) {
    GameRun run(cdn.baseUrl());
    auto item = Item(body);
    auto result = Downloader::CreateDownload({item});
    EXPECT_TRUE(run.StepUntil([&] { return result->IsDone(); }));
    EXPECT_TRUE(result->IsSuccess());
    EXPECT_EQ(result->CurrentSize(), body.size());
    return item;
  }

  TempDir data;
  RangeCdn cdn;
  std::string partial;
};

TEST_F(DownloadRestart, ANewRunResumesTheCutTransferWithItsValidator) {
  const std::string body = Pattern(400000, 1);
  FirstRunIsCut(body, 380000);
  auto item = SecondRun(body);
  auto requests = cdn.requests();
  // One request from each run: the second run resumed at the first try.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].range, "");
  EXPECT_EQ(requests[1].range, "bytes=380000-");
  // The validator came with the first reply and the second run has no memory of it, so it must
  // have been stored beside the partial file.
  EXPECT_EQ(requests[1].ifRange, "\"v1\"");
  EXPECT_EQ(requests[1].status, 206);
  EXPECT_EQ(requests[1].bytesSent, 20000u) << "only the rest was fetched";
  // Compared with == inside EXPECT_TRUE, which keeps 400000 bytes out of the message when it
  // fails.
  EXPECT_TRUE(ReadFile(item->GetCachePath("h1")) == body);
  EXPECT_FALSE(std::filesystem::exists(partial));
  // The stored validator belongs to the partial file and has to go along with it.
  EXPECT_FALSE(std::filesystem::exists(engine::net::DownloadHandlerFile::ValidatorPath(item->GetCachePath("h1"))));
}

TEST_F(DownloadRestart, AChangedFileOnTheServerIsFetchedWhole) {
  const std::string old = Pattern(400000, 1);
  FirstRunIsCut(old, 300000);
  // The new body is longer than the 300000 bytes held, so the range alone would look valid. Only
  // the validator shows that the partial file belongs to another version.
  const std::string changed = Pattern(350000, 2);
  cdn.Serve(changed, "\"v2\"");
  auto item = SecondRun(changed);
  auto requests = cdn.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].range, "bytes=300000-");
  EXPECT_EQ(requests[1].ifRange, "\"v1\"");
  // The client still asks to resume with "v1". The server now has "v2" and answers with the whole
  // body.
  EXPECT_EQ(requests[1].status, 200);
  EXPECT_EQ(requests[1].bytesSent, changed.size());
  EXPECT_TRUE(ReadFile(item->GetCachePath("h1")) == changed) << "no byte of the old partial is left in it";
  EXPECT_FALSE(std::filesystem::exists(partial));
}

// The index names the version on disk; a tampered one must not make the queue delete a file outside the
// cache folder when a new version replaces it.
TEST_F(Downloads, ATamperedIndexCannotDeleteOutsideTheCache) {
  const std::string victim = (data.path() / "victim.bundle").string();  // CatalogCache/ui/../../victim.bundle
  WriteFile(victim, "keep me");
  // Without this folder the path through ui/../.. would not resolve on disk, and the file would
  // survive for the wrong reason.
  std::filesystem::create_directories(data.path() / "CatalogCache/ui");  // where the item's versions live
  // The entry claims a finished version whose hash is the climbing path, so replacing it would
  // delete CatalogCache/ui/../../victim.bundle.
  WriteFile(Downloader::CachedFile(), R"({"ui.bundle":{"m_Key":"ui.bundle","m_Path":"/CatalogCache",)"
                                      R"("m_CachedHash":{"../../victim":0},"m_Hash":"../../victim","m_IsDone":true}})");
  auto result = Downloader::CreateDownload({Bundle("ui.bundle", "new version", "n1")});
  Run(*result);
  ASSERT_TRUE(result->IsSuccess());
  EXPECT_EQ(ReadFile(victim), "keep me");
  EXPECT_TRUE(Logged("its file is not deleted"));
  // Refusing the deletion does not stop the update: the new version is fetched and stored as
  // usual.
  EXPECT_EQ(ReadFile(data.path() / "CatalogCache/ui/n1.bundle"), "new version");
  auto index = nlohmann::json::parse(ReadFile(Downloader::CachedFile()));
  EXPECT_FALSE(index["ui.bundle"]["m_CachedHash"].contains("../../victim")) << "the entry is forgotten all the same";
}

// A disk that cannot take the bundle: every attempt fails writing, and when the queue gives up the
// partial file is removed so the space comes back.
TEST_F(Downloads, APartialLeftByAFullDiskIsRemovedWhenTheDownloadGivesUp) {
  auto item = Bundle("huge.bundle", Pattern(300000, 3), "f1");
  std::shared_ptr<DownloadResult> result;
  {
    // Files may grow to 100000 bytes only, a third of the bundle, so each attempt fails while
    // writing. The limit ends with the block, which gives the last download its room.
    hearth::test::FileSizeLimit limit(100000);
    result = Downloader::CreateDownload({item});
    Run(*result);
  }
  const std::string target = item->GetCachePath("f1");
  ASSERT_EQ(target, data.str() + "/CatalogCache/huge/f1.bundle");
  // Retry 4 is the last one, so this line shows that the attempts before it had failed as well.
  EXPECT_TRUE(Logged("File too large; retry 4")) << "the disk refused every attempt";
  ASSERT_TRUE(Game::HintView::IsOpen()) << "the player is asked after the last retry";
  EXPECT_EQ(item->RetryCount(), 0);
  EXPECT_TRUE(Logged("no retries left"));
  EXPECT_FALSE(std::filesystem::exists(target + ".part"));
  EXPECT_FALSE(std::filesystem::exists(engine::net::DownloadHandlerFile::ValidatorPath(target)));
  EXPECT_FALSE(std::filesystem::exists(target));
  // With room again, the player's retry fetches it whole.
  Game::HintView::Confirm();
  Run(*result);
  EXPECT_TRUE(result->IsSuccess());
  // The partial file was removed, so this download starts at the first byte and must still give
  // the whole body.
  EXPECT_TRUE(ReadFile(target) == Pattern(300000, 3));
}

}  // namespace
