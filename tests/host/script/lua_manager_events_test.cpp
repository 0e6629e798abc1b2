// The host's own events reach the scripts through the dispatcher: cloud-save transfers against a real
// loopback server.
#include <gtest/gtest.h>

#include <chrono>

#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/net/http_client.h"
#include "host/net/http_manager.h"
#include "host/script/lua_manager.h"
#include "support/log_capture.h"
#include "support/loopback_http_server.h"
#include "support/test_support.h"

namespace {

using Common::Utils::HTTPManager;
using Common::Utils::LuaManager;

TEST(ScriptEvents, RecordTransfersReachTheDispatcher) {
  // The data folder is process-wide state, so the old value is kept and put back in the last line.
  hearth::test::TempDir data;
  hearth::test::WriteFile(data.path() / "Data", "local save");
  const std::string previousData = engine::Application::DataFolder();
  engine::Application::SetDataFolder(data.str());
  hearth::test::LoopbackHttpServer server("127.0.0.93");
  std::string uploaded;
  server.server().Get("/record", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("cloud save", "text/plain");
  });
  server.server().Post("/upload", [&uploaded](const httplib::Request& req, httplib::Response& res) {
    if (req.has_file("file")) uploaded = req.get_file_value("file").content;
    res.set_content("stored", "text/plain");
  });
  // Both routes are registered before Start, so they exist when the first request comes in.
  ASSERT_TRUE(server.Start());

  hearth::test::LogCapture log;
  engine::Engine eng({1.0 / 60.0, true});
  LuaManager* host = LuaManager::Instance();
  host->InitLuaEnv();
  lua_State* L = host->LuaEnv()->state();
  // The dispatcher stores name=text/status for an event, so one string later checks its name, body
  // and HTTP status together.
  ASSERT_EQ(luaL_dostring(L, R"(
    events = {}
    Common.Utils.LuaManager.Instance:SetDispathcLuaEventFunc(function(name, request)
      events[#events + 1] = name .. '=' .. request.text .. '/' .. request.status
    end))"), LUA_OK) << lua_tostring(L, -1);

  HTTPManager::Instance()->DonloadLocalRrecord(server.baseUrl() + "/record", "unused", "RECORD_DOWNLOADED");
  HTTPManager::Instance()->UploadLocalRrecord(server.baseUrl() + "/upload", "Data", "RECORD_UPLOADED");
  // Reads the length of the events table and pops it again, so polling does not grow the Lua
  // stack.
  auto count = [L] {
    lua_getglobal(L, "events");
    auto n = lua_rawlen(L, -1);
    lua_pop(L, 1);
    return n;
  };
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  // Transfers need engine steps to finish, so the loop keeps stepping until both events are in or
  // 15 seconds have passed.
  while (count() < 2 && std::chrono::steady_clock::now() < deadline) {
    eng.Step();
    engine::net::HttpClient::WaitForActivity(5);
  }
  // The two transfers may finish in either order, so sorting fixes the text: RECORD_DOWNLOADED
  // sorts before RECORD_UPLOADED.
  ASSERT_EQ(luaL_dostring(L, "table.sort(events) return table.concat(events, ';')"), LUA_OK);
  EXPECT_STREQ(lua_tostring(L, -1), "RECORD_DOWNLOADED=cloud save/200;RECORD_UPLOADED=stored/200");
  lua_pop(L, 1);
  // The server received the content of Data in the temporary data folder, which shows that the
  // upload resolves the name there.
  EXPECT_EQ(uploaded, "local save");
  EXPECT_TRUE(log.Errors().empty());
  engine::Application::SetDataFolder(previousData);
}

}  // namespace
