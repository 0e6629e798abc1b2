// The HTTP facade's bundle fetches against `hearth serve`: into memory (GetAssetBundle) and into the
// engine's bundle cache (CreateAssetBundleCache), with a cut transfer and a wrong CRC leaving nothing.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/assets/bundle.h"
#include "engine/assets/bundle_cache.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/net/http_client.h"
#include "host/net/http_manager.h"
#include "support/log_capture.h"
#include "support/serve_process.h"
#include "support/test_support.h"

namespace {

using namespace Common::Utils;
using hearth::test::TempDir;
using hearth::test::WriteFile;

// One asset of 3000 equal bytes. The cut case relies on the built bundle being longer than the
// 1000 bytes after which the server closes the connection.
std::string SmallBundle() {
  engine::BundleWriter w;
  w.Add("Assets/a.txt", engine::AssetType::Text, std::string(3000, 'a'));
  return w.Build();
}

// Serves one good, one cut and one junk bundle from a temporary folder. The members are built in
// order of declaration: root must come before server, which takes its path, and bundle must exist
// before SetUp writes it to disk.
class HttpBundle : public ::testing::Test {
 protected:
  // The server is already running when the files are written, since it is a member and starts
  // before SetUp.
  void SetUp() override {
    engine::Application::SetDataFolder(data.str());
    WriteFile(root.path() / "ui.bundle", bundle);
    WriteFile(root.path() / "cut.bundle", bundle);
    WriteFile(root.path() / "junk.bundle", "not a bundle at all");
    ASSERT_TRUE(server.ok()) << server.error();
  }
  // Runs frames until done() holds or 15 seconds of real time have passed. It does not report a
  // time-out, so the caller has to check the outcome itself.
  template <typename Pred>
  void StepUntil(Pred done) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!done() && std::chrono::steady_clock::now() < end) {
      engine.Step();
      // Waits for network activity between frames so that the loop does not spin at full speed.
      engine::net::HttpClient::WaitForActivity(5);
    }
  }
  std::string Url(const std::string& p) const { return server.baseUrl() + p; }
  std::vector<std::string> CacheFiles() const {
    std::vector<std::string> out;
    // With an error code the iterator turns a missing cache folder into an empty listing instead
    // of an exception, which is what the tests need before anything has been cached.
    std::error_code ec;
    for (auto& e : std::filesystem::recursive_directory_iterator(engine::BundleCache::Folder(), ec))
      if (e.is_regular_file()) out.push_back(std::filesystem::relative(e.path(), engine::BundleCache::Folder()).string());
    return out;
  }

  std::string bundle = SmallBundle();
  TempDir data, root;
  hearth::test::ServeProcess server{{root.str(), "127.0.0.82", 0, R"({"/cut.bundle": {"close_after_bytes": 1000}})", {}}};
  engine::Engine engine{engine::EngineOptions{1.0 / 60, false}};
  hearth::test::LogCapture log;
};

TEST_F(HttpBundle, GetAssetBundleOpensTheBundleOrReportsWhyNot) {
  struct Case {
    const char* path;
    bool ok;
    // Only the 404 is compared with the reported code. The 200 entries mark replies that arrive
    // with a good status and still hold no usable bundle.
    long status;
  } cases[] = {{"/ui.bundle", true, 0}, {"/junk.bundle", false, 200}, {"/none.bundle", false, 404}, {"/cut.bundle", false, 200}};
  for (auto& c : cases) {
    // The callbacks hold references to these locals, so the request has to finish before the
    // iteration ends.
    engine::Bundle* got = nullptr;
    bool failed = false;
    long long code = -1;
    std::string message;
    HTTPManager::Instance()->GetAssetBundle(Url(c.path), [&](engine::Bundle* b) { got = b; },
                                            [&](long long status, std::string error) {
                                              failed = true;
                                              code = status;
                                              message = error;
                                            });
    StepUntil([&] { return got || failed; });
    EXPECT_EQ(got != nullptr, c.ok) << c.path << ": " << message;
    // Together with the check above, this demands exactly one outcome: a bundle or a failure, not
    // both and not neither.
    EXPECT_EQ(failed, !c.ok) << c.path;
    if (!c.ok) {
      EXPECT_FALSE(message.empty()) << c.path;
      if (c.status == 404) { EXPECT_EQ(code, 404) << c.path; }
    }
    if (got) {
      EXPECT_TRUE(got->Contains("Assets/a.txt"));
      // The success callback hands the bundle over to its receiver, which has to delete it.
      delete got;
    }
  }
  EXPECT_TRUE(CacheFiles().empty());  // never cached
}

// The failing cases come first so that an empty cache can be checked after each; the good one runs
// last and leaves the single entry checked at the end.
TEST_F(HttpBundle, CreateAssetBundleCacheStoresOnlyAWholeCheckedBundle) {
  // Mixed case on purpose: the cache path below has the same hash in lower case.
  const std::string hash = "0123456789ABCDEF0123456789abcdef";
  struct Case {
    const char* path;
    uint32_t crc;
    // Flipping one bit of the true CRC gives a value that is certain to differ from it.
    bool ok;
  } cases[] = {{"/cut.bundle", 0, false}, {"/ui.bundle", engine::Crc32(bundle) ^ 1, false}, {"/ui.bundle", engine::Crc32(bundle), true}};
  for (auto& c : cases) {
    log.Clear();
    // This only builds the request and logs the line checked below; nothing is sent until Send().
    Request r = HTTPManager::CreateAssetBundleCache(Url(c.path), c.crc, hash);
    EXPECT_FALSE(log.lines().empty());
    EXPECT_EQ(log.lines().front().second, "Create asset bundle cache->" + Url(c.path));
    r->Send();
    StepUntil([&] { return r->IsDone(); });
    EXPECT_EQ(r->result() == engine::net::WebRequestResult::Success, c.ok) << c.path << ": " << r->error();
    if (!c.ok) { EXPECT_TRUE(CacheFiles().empty()) << c.path; }
  }
  // Comparing the whole listing also shows any temporary file left over from the two failed
  // attempts.
  EXPECT_EQ(CacheFiles(), std::vector<std::string>{"ui.bundle/0123456789abcdef0123456789abcdef/__data"});
  EXPECT_TRUE(engine::BundleCache::IsCached("ui.bundle", "0123456789abcdef0123456789abcdef", engine::Crc32(bundle)));
}

}  // namespace
