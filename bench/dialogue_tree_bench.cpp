// A 1,000-statement dialogue tree driven from Lua (each subtitle request handed to a Lua handler that
// continues it) against a Lua loop calling the same handler 1,000 times with a request-shaped table.
#include <lua.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "engine/core/engine.h"
#include "engine/dialogue/dialogue_tree.h"
#include "engine/lua/runtime.h"

namespace {

constexpr int kStatements = 1000;

// The nodes form one chain: n0 names n1 as its next, and so on to n999, which gets no "next" and
// so ends the tree.
std::string TreeJson() {
  std::string nodes;
  for (int i = 0; i < kStatements; ++i) {
    nodes += std::string(i ? "," : "") + R"({"id":"n)" + std::to_string(i) + R"(","type":"Statement","statement":{"text":"line [n] )" +
             std::to_string(i) + "\"}";
    if (i + 1 < kStatements) nodes += R"(,"next":["n)" + std::to_string(i + 1) + "\"]";
    nodes += "}";
  }
  return R"({"variables":{"n":7},"nodes":[)" + nodes + "]}";
}

// A compile or runtime error ends the process with exit code 1, so no figures are printed after a
// failed chunk.
void Run(lua_State* L, const std::string& code) {
  if (luaL_dostring(L, code.c_str()) != LUA_OK) {
    std::fprintf(stderr, "bench: %s\n", lua_tostring(L, -1));
    std::exit(1);
  }
}

// The time includes compiling the one-line chunk, a cost both sides pay alike.
double TimeMs(lua_State* L, const char* call) {
  auto t0 = std::chrono::steady_clock::now();
  Run(L, call);
  auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

}  // namespace

int main() {
  engine::Engine e;
  engine::lua::Runtime rt;
  lua_State* L = rt.state();
  // lua_pushlstring copies the bytes, so the temporary strings may go at the end of the statement.
  lua_pushlstring(L, TreeJson().data(), TreeJson().size());
  lua_setglobal(L, "treeJson");
  // The functions are globals because each later Run is a chunk of its own and could not see this
  // one's locals.
  Run(L, R"(
    seen = 0
    function handler(req)
      local s = req.statement
      if #s.text > 0 then seen = seen + 1 end
      req:Continue()
    end
    local DT = Engine.Dialogue.DialogueTree
    tree = assert(DT.Parse(treeJson))
    DT.SetOnSubtitlesRequest(handler)
    function runTree() tree:Start(nil, nil) end
    -- The peer: the same handler, called from a Lua loop with a request-shaped table.
    local fake = {statement = {text = "line 7"}, Continue = function() end}
    function runLoop() for i = 1, )" + std::to_string(kStatements) + R"( do handler(fake) end end
  )");
  // Interleaved best-of runs, so both sides see the same machine state.
  double tree = 1e18, loop = 1e18;
  for (int r = 0; r < 30; ++r) {
    tree = std::min(tree, TimeMs(L, "runTree()"));
    loop = std::min(loop, TimeMs(L, "runLoop()"));
  }
  // 30 rounds of 1,000 tree statements plus 1,000 loop calls make 60 * 1,000 = 60,000. No frame is
  // stepped, so the count holds only if runTree() walks the whole tree before it returns.
  Run(L, "assert(seen == 60 * " + std::to_string(kStatements) + ", 'every statement reached the handler: ' .. seen)");
  std::printf("dialogue tree of %d statements driven by Lua continuations: %.3f ms; Lua loop calling the same handler: "
              "%.3f ms; ratio %.2f (target <= 1.50)\n",
              kStatements, tree, loop, tree / loop);
  // Called while rt still exists: the handler registered above is a Lua function, and rt is
  // destroyed when main returns.
  engine::dialogue::DialogueTree::ClearNotifications();
  return 0;
}
