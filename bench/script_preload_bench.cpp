// Preloading a script bundle of 2,000 modules (8 MiB of script text) and requiring them all, against
// lua5.3 loading and running the same files from a folder with loadfile, its start-up taken out.
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

#include "bench_support.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "host/script/lua_manager.h"
#include "host/script/script_bundle.h"

namespace {

using Common::Utils::LuaManager;

// The module count and the text total set the target size per module: 8,388,608 / 2000 gives 4194
// bytes after integer division.
constexpr int kModules = 2000;
constexpr size_t kTotalBytes = 8u << 20;

// A module of ordinary game script: a class table, methods, a data table, strings.
std::string Module(int index, size_t size, std::mt19937& rng) {
  std::string s = "-- generated module " + std::to_string(index) + "\nlocal M = {}\nM.__index = M\n";
  s += "local names = { ";
  for (int i = 0; i < 8; ++i) s += "\"item_" + std::to_string(rng() % 10000) + "\", ";
  s += "}\n";
  int fn = 0;
  // One round adds well over 200 bytes, so a module can end somewhat above or below the requested
  // size; the caller therefore sums the real sizes instead of relying on kTotalBytes.
  while (s.size() + 200 < size) {
    const int a = static_cast<int>(rng() % 100), b = static_cast<int>(rng() % 50);
    s += "function M:Step" + std::to_string(fn++) + "(dt, list)\n";
    s += "  local total = 0\n  for i = 1, #list do\n    local v = list[i]\n";
    s += "    if v > " + std::to_string(a) + " then total = total + v * " + std::to_string(b) + " else total = total - v end\n";
    s += "  end\n  self.value = (self.value or 0) + total * dt\n";
    // fn was already raised when the function name was written, so Step0 reads names[2] and is
    // followed by M.config1. The index 1 + fn % 8 stays within 1 to 8, matching the eight entries
    // of the 1-based Lua table.
    s += "  return string.format(\"%s:%d\", names[" + std::to_string(1 + fn % 8) + "], total)\nend\n";
    s += "M.config" + std::to_string(fn) + " = { speed = " + std::to_string(a) + ".5, name = \"cfg_" +
         std::to_string(b) + "\", flags = { true, false, " + std::to_string(a * b) + " } }\n";
  }
  s += "return M\n";
  return s;
}

// The same module texts exist twice: as separate files in the folder for the peer, and packed into
// one string for the script host.
struct Fixture {
  hearth::bench::TempFolder folder;
  Common::Utils::ScriptFiles files;
  std::string bundle;
  std::string fileList;
  uint64_t bytes = 0;
};

void Build(Fixture& f) {
  // The fixed seed makes every run generate the same modules, so timings from different runs are
  // comparable.
  std::mt19937 rng(4242);
  // The names run from Game.Mod1 to Game.Mod2000 and must match the paths added in the loop below.
  std::string main = "for i = 1, " + std::to_string(kModules) + " do require('Game.Mod' .. i) end function Awake() end\n";
  const size_t each = kTotalBytes / kModules;
  std::filesystem::create_directories(f.folder.File("scripts/Game"));
  // Buffered lines reach the disk at the latest when this stream closes at the end of Build, so
  // the peer may read the list only after Build has returned.
  std::ofstream list(f.folder.File("list.txt"));
  for (int i = 1; i <= kModules; ++i) {
    std::string text = Module(i, each, rng);
    f.bytes += text.size();
    const std::string path = f.folder.File("scripts/Game/Mod" + std::to_string(i) + ".lua");
    hearth::bench::WriteBytes(path, text.data(), text.size());
    list << path << "\n";
    // The move comes last because the size and the bytes of the text are needed for the lines
    // above.
    f.files.emplace_back("Assets/Scripts/Game/Mod" + std::to_string(i) + ".txt", std::move(text));
  }
  // Main goes only into the bundle and is not counted in bytes; for the peer, the loop in peer.lua
  // does its work.
  f.files.emplace_back("Assets/Scripts/Main.txt", main);
  auto packed = Common::Utils::PackScriptBundle(f.files);
  f.bundle.assign(packed.begin(), packed.end());
  // With an empty list the peer starts, loads nothing and exits, which is how its start-up time is
  // measured.
  std::ofstream(f.folder.File("empty.txt"));
  // The peer: loadfile and run each file of the list, as require would.
  std::ofstream(f.folder.File("peer.lua")) << "for path in io.lines((...)) do assert(loadfile(path))() end\n";
}

// One preload on a fresh engine and script host: restart, the bundle handed over, frames until Main ran.
struct OurRun {
  std::optional<engine::Engine> eng;
  void Prepare(const std::string& bundle) {
    eng.reset();
    eng.emplace(engine::EngineOptions{1.0 / 60.0, true});
    // The bundle is captured by reference, so it must outlive every preload started through this
    // link. The callback is answered at once with a copy, so our side reads no file here.
    LuaManager::links().loadBundle = [&bundle](const std::string&, engine::Object*,
                                               std::function<void(std::optional<std::string>)> done) { done(bundle); };
    LuaManager::links().unloadOwner = [](engine::Object*) {};
    LuaManager::Instance()->InitLuaEnv();
  }
  void Run() {
    LuaManager* host = LuaManager::Instance();
    host->RestartLua();
    while (host->state() == LuaManager::State::Preloading) eng->Step();
    // The loop ends on any state other than Preloading, so a failed start has to be told apart
    // from a finished one.
    if (host->state() != LuaManager::State::Running) throw std::runtime_error("the bundle did not start");
  }
};

}  // namespace

int main() {
  engine::Log::SetFilter(engine::LogType::Error);
  Fixture f;
  Build(f);
  std::printf("script preload: %d modules, %.1f MiB of script text, bundle %.1f MiB packed\n", kModules,
              static_cast<double>(f.bytes) / (1 << 20), static_cast<double>(f.bundle.size()) / (1 << 20));
  const std::string peer = "lua5.3 " + hearth::bench::Quote(f.folder.File("peer.lua")) + " ";
  const double startup = hearth::bench::BestOf3Command(peer + hearth::bench::Quote(f.folder.File("empty.txt")));
  OurRun ours;
  auto times = hearth::bench::BestOf3Pair([&] { hearth::bench::System(peer + hearth::bench::Quote(f.folder.File("list.txt"))); },
                                          [&] { ours.Run(); }, [&] { ours.Prepare(f.bundle); });
  // With a peer run of 62 ms and a start-up of 2 ms, 60 ms remain; 75 ms on our side would then
  // give a ratio of 1.25.
  const double peerSeconds = times.peer - startup;
  std::printf("script preload: hearth %.1f ms (unpack, parse, register, require all), lua5.3 loadfile %.1f ms "
              "(start-up %.1f ms taken out), ratio %.2f (target <= 1.30)\n",
              times.ours * 1e3, peerSeconds * 1e3, startup * 1e3, times.ours / peerSeconds);
  // The last engine goes while f still exists, because the loadBundle link refers to f.bundle.
  ours.eng.reset();
  return 0;
}
