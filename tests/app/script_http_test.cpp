// Scripts using the HTTP facade and the download queue against `hearth serve`, through `hearth exec`:
// callbacks come back into Lua with the request, the envelope decodes, downloads land in the cache.
#include <gtest/gtest.h>

#include "support/serve_process.h"
#include "support/test_support.h"

namespace {

using hearth::test::TempDir;
using hearth::test::WriteFile;

// The script chains an update check, a plain GET and a bundle download, each started from the
// callback of the one before, so the results come in a fixed order. Update polls the download,
// reads the cached file back, prints one RESULT line and quits. The test serves two small files,
// runs the script and compares that line.
const char* kScript = R"lua(
local base = arg[1]
local HTTP = Common.Utils.HTTPManager
local results = {}
local function finish()
  print("RESULT " .. table.concat(results, " "))
  Engine.Application.Quit(0)
end
HTTP.Instance:SendHttpRequest(base .. "/check_update", "GET", { { "data", HTTP.EncodeParams({ { "clientv", "1.0.0" } }) } },
  function(r)
    results[#results + 1] = "check:" .. r.status .. ":" .. tostring(HTTP.DecodeResult(r).data)
    HTTP.Instance:Get(base .. "/hello.txt", { { "X-Script", "1" } }, function(g)
      results[#results + 1] = "get:" .. g.result .. ":" .. g.text .. ":" .. tostring(g:Header("Content-Length"))
      Game.GameDefine.ASSETS_CDN_URL = base .. "/Android"
      local item = Common.Utils.DownloadItem(base .. "/Android/b.bundle", "", "h1", 0, 5)
      pending = Common.Utils.Downloader.CreateDownload({ item })
    end)
  end, 5)
function Update()
  if pending and pending.IsDone then
    results[#results + 1] = "download:" .. tostring(pending.IsSuccess) .. ":" .. pending.CurrentSize
    local f = io.open(Engine.Application.dataFolder .. "/CatalogCache/b/h1.bundle", "rb")
    results[#results + 1] = "file:" .. (f and f:read("a") or "missing")
    if f then f:close() end
    pending = nil
    finish()
  end
end
)lua";

TEST(ScriptHttp, CallbacksDecodingAndDownloadsFromLua) {
  TempDir root, dir;
  // Both served texts are five bytes long, which gives the 5 of the Content-Length header and the
  // 5 of the download size.
  WriteFile(root.path() / "hello.txt", "hello");
  WriteFile(root.path() / "Android/b.bundle", "bytes");
  // No fixed port is asked for, so the script learns the address from baseUrl(), passed to it as
  // arg[1].
  hearth::test::ServeProcess server{{root.str(), "127.0.0.27", 0, "", {"--update-answer", "true"}}};
  ASSERT_TRUE(server.ok()) << server.error();
  WriteFile(dir.path() / "http.lua", kScript);
  // The frame limit bounds the run: if a callback never came, finish() would not be called and the
  // script would not quit by itself.
  auto r = hearth::test::RunCommand(std::string(HEARTH_BINARY) + " exec --max-frames 1200 --data " + dir.str() +
                                    "/data --package " HEARTH_FIXTURES "/package " + dir.str() + "/http.lua " +
                                    server.baseUrl());
  ASSERT_EQ(r.exitCode, 0) << r.output;
  // Read in fours: the check's status and decoded data, the GET's result, text and length, the
  // download's success and size, and the content found at CatalogCache/b/h1.bundle.
  EXPECT_NE(r.output.find("RESULT check:200:true get:1:hello:5 download:true:5 file:bytes"), std::string::npos)
      << r.output;
}

}  // namespace
