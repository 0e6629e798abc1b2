// Bundles under a URL: download size, dependency download into the bundle cache with progress, loads
// from the cache, cache clearing, and a CDN that is down, cuts the transfer or sends other bytes.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/assets/bundle.h"
#include "engine/assets/bundle_cache.h"
#include "engine/assets/catalog.h"
#include "engine/assets/catalog_fixture.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/net/http_client.h"
#include "support/loopback_http_server.h"

namespace {

using namespace engine;
using hearth::test::CatalogFixturePackage;
using hearth::test::LoopbackHttpServer;
namespace fs = std::filesystem;

// Every file below the cache folder, temporary ones included.
std::vector<std::string> CacheFiles() {
  // With the error code a folder that does not exist yet gives an end iterator instead of an
  // exception, so it counts as an empty cache.
  std::vector<std::string> out;
  std::error_code ec;
  for (auto& e : fs::recursive_directory_iterator(BundleCache::Folder(), ec))
    if (e.is_regular_file()) out.push_back(fs::relative(e.path(), BundleCache::Folder()).string());
  return out;
}

// Serves one bundle from a local server under several folders, each behaving differently, and
// points the catalog at one of them through a runtime property. The catalog itself is read from
// the package on disk, so only the bundle depends on the server.
class CatalogDownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Application::SetPackageFolder(pkg.packageFolder());
    Application::SetDataFolder(pkg.dir.str() + "/data");
    std::string good = pkg.bundleBytes;
    std::string corrupt = good;
    // The length stays the same, so the size in the catalog still fits and only the CRC gives the
    // change away.
    corrupt[corrupt.size() - 3] ^= 0x55;
    // The handlers copy the bytes because they run long after SetUp's locals are gone. Only this
    // route counts its fetches.
    server.server().Get("/ok/main.bundle", [good, this](const httplib::Request&, httplib::Response& res) {
      ++fetches;
      res.set_content(good, "application/octet-stream");
    });
    server.server().Get("/corrupt/main.bundle", [corrupt](const httplib::Request&, httplib::Response& res) {
      res.set_content(corrupt, "application/octet-stream");
    });
    server.server().Get("/cut/main.bundle", [good](const httplib::Request&, httplib::Response& res) {
      // The full size is announced but half is sent. The next call comes with offset > 0 and
      // returns false, which makes the server drop the connection, so the client sees a short
      // transfer and not a small file.
      res.set_content_provider(good.size(), "application/octet-stream",
                               [good](size_t offset, size_t, httplib::DataSink& sink) {
                                 if (offset > 0) return false;  // half, then the connection drops
                                 sink.write(good.data(), good.size() / 2);
                                 return true;
                               });
    });
    ASSERT_TRUE(server.Start());
  }
  void TearDown() override { Catalog::Shutdown(); }

  void UseCdn(const std::string& folder) {
    // Shut down first so that Initialize starts over and reads the catalog written here; the
    // property must be set before that, since the bundle's id contains it. The catalog carries the
    // good bundle's CRC whatever the folder serves, so UseCdn("corrupt") leads to a mismatch.
    Catalog::Shutdown();
    Catalog::SetRuntimeProperty("Game.GameDefine.ASSETS_CDN_URL", server.baseUrl() + "/" + folder);
    pkg.WriteCatalog(pkg.CatalogJson("{Game.GameDefine.ASSETS_CDN_URL}/main.bundle", pkg.crc));
    AsyncOp init = Catalog::Initialize();
    ASSERT_TRUE(init.WaitForCompletion());
    ASSERT_EQ(init.Status(), AsyncOpStatus::Succeeded) << init.Error();
    init.Release();
  }

  // Declared first and so destroyed last: the package's temporary folder outlives the engine and
  // the server.
  CatalogFixturePackage pkg;
  Engine engine;
  LoopbackHttpServer server{"127.0.0.81"};
  // Atomic because the server's handlers raise it on their own threads while the test reads it.
  std::atomic<int> fetches{0};
};

TEST_F(CatalogDownloadTest, DownloadsDependenciesIntoTheCacheThenLoadsWithoutTheNetwork) {
  UseCdn("ok");
  const std::vector<std::string> keys{"Assets/Res/icon.png", "Assets/Res/hello.txt"};
  AsyncOp size = Catalog::GetDownloadSize(keys);
  ASSERT_TRUE(size.WaitForCompletion());
  EXPECT_EQ(*size.ResultValue<int64_t>(), static_cast<int64_t>(pkg.bundleBytes.size()));  // one bundle, counted once
  size.Release();

  AsyncOp dl = Catalog::DownloadDependencies(keys);
  float lastPercent = -1;
  bool monotonic = true;
  // Drives the download frame by frame instead of blocking, to sample the progress between steps.
  // The frame limit keeps a stuck download from hanging the test, and lastPercent starts at -1 so
  // that a first value of 0 is not taken for a step back.
  for (int frame = 0; frame < 2000 && !dl.IsDone(); ++frame) {
    engine.Step();
    net::HttpClient::WaitForActivity(5);
    float p = dl.PercentComplete();
    if (p < lastPercent) monotonic = false;
    lastPercent = p;
  }
  ASSERT_TRUE(dl.IsDone());
  ASSERT_EQ(dl.Status(), AsyncOpStatus::Succeeded) << dl.Error();
  EXPECT_TRUE(monotonic);
  EXPECT_EQ(dl.GetDownloadStatus().downloadedBytes, pkg.bundleBytes.size());
  EXPECT_EQ(dl.GetDownloadStatus().totalBytes, pkg.bundleBytes.size());
  dl.Release();
  // Both keys depend on the same bundle, so two keys still cost one fetch.
  EXPECT_EQ(fetches.load(), 1);
  // Fixes the cache layout as bundle name, hash, then "__data". Comparing the whole list also
  // shows that no temporary file remains.
  EXPECT_EQ(CacheFiles(), std::vector<std::string>{"main.bundle/" + pkg.hash + "/__data"});
  EXPECT_TRUE(BundleCache::IsCached("main.bundle", pkg.hash, pkg.crc));

  // The size is what is still to be fetched, so it drops to 0 once the bundle is cached.
  AsyncOp again = Catalog::GetDownloadSize(keys);
  ASSERT_TRUE(again.WaitForCompletion());
  EXPECT_EQ(*again.ResultValue<int64_t>(), 0);
  again.Release();

  // With the server stopped, the load below can succeed only from the cache.
  server.Stop();
  AsyncOp icon = Catalog::LoadAsset("Assets/Res/icon.png");
  ASSERT_TRUE(icon.WaitForCompletion());
  ASSERT_EQ(icon.Status(), AsyncOpStatus::Succeeded) << icon.Error();
  EXPECT_EQ(icon.ResultAs<Texture>()->height(), 2);
  icon.Release();

  AsyncOp clear = Catalog::ClearDependencyCache(keys);
  ASSERT_TRUE(clear.WaitForCompletion());
  clear.Release();
  EXPECT_TRUE(CacheFiles().empty());
}

// No download comes first: the load itself has to fetch the bundle, store it and then decode from
// it.
TEST_F(CatalogDownloadTest, ALoadOfAnUncachedUrlBundleFetchesItThroughTheCache) {
  UseCdn("ok");
  AsyncOp text = Catalog::LoadAsset("Assets/Res/hello.txt");
  ASSERT_TRUE(text.WaitForCompletion());
  ASSERT_EQ(text.Status(), AsyncOpStatus::Succeeded) << text.Error();
  EXPECT_EQ(text.ResultAs<TextAsset>()->text(), "hello");
  text.Release();
  EXPECT_TRUE(BundleCache::IsCached("main.bundle", pkg.hash));
  // Loaded again after release: from the cache, no second fetch.
  AsyncOp second = Catalog::LoadAsset("Assets/Res/hello.txt");
  ASSERT_TRUE(second.WaitForCompletion());
  EXPECT_EQ(second.Status(), AsyncOpStatus::Succeeded);
  second.Release();
  EXPECT_EQ(fetches.load(), 1);
}

TEST_F(CatalogDownloadTest, AFailingCdnGivesAFailedHandleAndLeavesNothingInTheCache) {
  // The order matters: stopping the server is not undone, so that case comes last. "missing" has
  // no route and gets an error response. The message expected here is the load's; the download
  // reports "download failed" in each case.
  struct Case {
    const char* name;
    std::string folder;
    bool stopServer;
    const char* says;
  } cases[] = {
      {"other bytes", "corrupt", false, "CRC"},
      {"cut transfer", "cut", false, "cannot fetch bundle"},
      {"not there", "missing", false, "cannot fetch bundle"},
      {"server down", "ok", true, "cannot fetch bundle"},
  };
  for (auto& c : cases) {
    if (c.stopServer) server.Stop();
    // Works even with the server stopped, because initializing reads the local catalog and does
    // not touch the bundle's URL.
    UseCdn(c.folder);
    AsyncOp dl = Catalog::DownloadDependencies(std::vector<std::string>{"Assets/Res/icon.png"});
    ASSERT_TRUE(dl.WaitForCompletion(30)) << c.name;
    EXPECT_EQ(dl.Status(), AsyncOpStatus::Failed) << c.name;
    EXPECT_NE(dl.Error().find("download failed"), std::string::npos) << c.name << ": " << dl.Error();
    dl.Release();
    EXPECT_TRUE(CacheFiles().empty()) << c.name;
    // The failed download must not be taken for a cached copy: the load tries again, fails with
    // the specific cause and leaves neither a file nor a loaded bundle behind.
    AsyncOp load = Catalog::LoadAsset("Assets/Res/icon.png");
    ASSERT_TRUE(load.WaitForCompletion(30)) << c.name;
    EXPECT_EQ(load.Status(), AsyncOpStatus::Failed) << c.name;
    EXPECT_NE(load.Error().find(c.says), std::string::npos) << c.name << ": " << load.Error();
    load.Release();
    EXPECT_TRUE(CacheFiles().empty()) << c.name;
    EXPECT_TRUE(Bundle::AllLoaded().empty()) << c.name;
  }
}

TEST(BundleCache, NamesAndHashesThatWouldLeaveTheFolderAreRefused) {
  hearth::test::TempDir dir;
  BundleCache::SetFolder(dir.str());
  std::string error;
  // Each pair has one bad half. A slash alone is enough for refusal, as in "a/b", even though that
  // path would stay below the folder.
  for (auto [name, hash] : {std::pair{"../x", "h"}, {"a/b", "h"}, {"ok.bundle", ".."}, {"", "h"}, {"ok.bundle", "a/../.."}}) {
    EXPECT_FALSE(BundleCache::PathOf(name, hash)) << name << " " << hash;
    EXPECT_FALSE(BundleCache::Store(name, hash, 0, "x", error)) << name << " " << hash;
  }
  EXPECT_TRUE(BundleCache::Store("ok.bundle", "abc", Crc32("bytes"), "bytes", error)) << error;
  // The stated CRC is wrong by one bit, so nothing is stored: "def" is absent from the versions
  // listed next.
  EXPECT_FALSE(BundleCache::Store("ok.bundle", "def", Crc32("bytes") ^ 1, "bytes", error));
  EXPECT_EQ(BundleCache::CachedVersions("ok.bundle"), std::vector<std::string>{"abc"});
  // A cached copy whose CRC no longer matches is dropped, not used.
  hearth::test::WriteFile(*BundleCache::PathOf("ok.bundle", "abc"), "bytez");
  // "bytez" is as long as "bytes", so only the CRC can tell. Asking with a CRC is not a pure
  // query: a mismatch also deletes the copy, as the next line shows.
  EXPECT_FALSE(BundleCache::IsCached("ok.bundle", "abc", Crc32("bytes")));
  EXPECT_TRUE(BundleCache::CachedVersions("ok.bundle").empty());
  // The folder is static state and must not keep pointing at a temporary directory that ends with
  // this test.
  BundleCache::SetFolder("");
}

}  // namespace
