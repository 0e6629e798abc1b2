// `hearth exec` as a user runs it: arguments, exit codes, error output.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/test_support.h"

namespace {

using hearth::test::RunCommand;
using hearth::test::TempDir;
using hearth::test::WriteFile;

struct ExecCase {
  // Serves both as the script's file name and as the label in failure messages, so it must be
  // unique and fit for a file name.
  const char* name;
  const char* script;
  // Goes in front of the script path on the command line; what follows the path belongs to the
  // script.
  const char* options;
  int exitCode;
  const char* output;  // must appear in what was printed
};

TEST(ExecCommand, ExitCodesAndOutput) {
  TempDir dir;
  // Three kinds of ending are told apart: the code a script passes to Quit, 1 for a Lua error
  // while loading or in Update, and 3 for reaching the frame limit. In "args" the trailing x and y
  // become arg[1] and arg[2], and print puts tabs between its values.
  const ExecCase cases[] = {
      {"args", "print('got', arg[0] ~= nil, arg[1], arg[2]) Engine.Application.Quit()", "", 0, "got\ttrue\tx\ty"},
      {"quit-code", "Engine.Application.Quit(5)", "", 5, ""},
      {"chunk-error", "local t = nil; t.x = 1", "", 1, "Lua exception : "},
      {"update-error", "function Update() error('bad frame') end", "", 1, "bad frame"},
      {"quit-in-update", "local n = 0 function Update(dt) n = n + 1 if n == 3 then Engine.Application.Quit(4) end end",
       "", 4, ""},
      {"max-frames", "function Update() end", "--max-frames 5", 3, "--max-frames"},
      {"syntax", "this is not lua", "", 1, "Lua exception : "},
  };
  for (const auto& c : cases) {
    auto script = dir.path() / (std::string(c.name) + ".lua");
    WriteFile(script, c.script);
    auto r = RunCommand(std::string(HEARTH_BINARY) + " exec --fast --data " + dir.str() + "/data --package " +
                        HEARTH_FIXTURES "/package " + c.options + " " + script.string() + " x y");
    // EXPECT instead of ASSERT lets the remaining cases run after one fails.
    EXPECT_EQ(r.exitCode, c.exitCode) << c.name << ": " << r.output;
    EXPECT_NE(r.output.find(c.output), std::string::npos) << c.name << ": " << r.output;
  }
}

TEST(ExecCommand, BadUseSaysWhatToDo) {
  struct Case {
    const char* args;
    int exitCode;
    const char* output;
  };
  // x.lua is not created here, so a message about the option shows that the option was refused,
  // not the missing file. 4294967297 is 2^32 + 1, which would turn into a believable width of 1 if
  // cut to 32 bits. The words nan and inf are read as numbers by the standard parsers, so they
  // need a refusal of their own.
  const Case cases[] = {
      {"exec", 2, "give the script"},
      {"exec --screen 10 x.lua", 2, "--screen takes WIDTHxHEIGHT"},
      {"exec --package /nonexistent x.lua", 2, "--package DIR"},
      {"exec --help", 0, "usage: hearth exec"},
      {"--help", 0, "exec"},
      {"nosuch", 2, "unknown command"},
      {"exec --screen 99999999999x100 x.lua", 2, "--screen takes WIDTHxHEIGHT"},
      {"exec --screen 4294967297x100 x.lua", 2, "--screen takes WIDTHxHEIGHT"},
      {"exec --dt nan x.lua", 2, "--dt takes"},
      {"exec --dt inf x.lua", 2, "--dt takes"},
      {"exec --dpi nan x.lua", 2, "--dpi takes"},
      {"exec --safe-area 0,0,nan,10 x.lua", 2, "--safe-area takes"},
      {"exec --device /tmp x.lua", 2, "the device profile /tmp is a folder"},
      {"exec --package " HEARTH_FIXTURES "/package " HEARTH_FIXTURES, 2, "is a folder; give the script file"},
  };
  for (const auto& c : cases) {
    auto r = RunCommand(std::string(HEARTH_BINARY) + " " + c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args << ": " << r.output;
    EXPECT_NE(r.output.find(c.output), std::string::npos) << c.args << ": " << r.output;
  }
}

// A folder of scripts as the script bundle: Main's lifecycle, FILE before it, options around --scripts.
TEST(ExecCommand, ScriptsFolderRunsMain) {
  TempDir dir;
  // The globals `fromFile` and `endless` are left for a file run before Main to set. Without one,
  // `fromFile` prints as nil and Main quits with 7 on its third Update.
  WriteFile(dir.path() / "game/Main.lua", R"(
    local greet = require("UI.Greeting")
    local frames = 0
    function Awake() print("Awake " .. greet .. " " .. tostring(fromFile)) end
    function Init() print("Init") end
    function Update(dt) frames = frames + 1 if frames == 3 and not endless then print("Update x3") Engine.Application.Quit(7) end end)");
  WriteFile(dir.path() / "game/UI/Greeting.lua", "return 'hello'");
  WriteFile(dir.path() / "broken/Main.lua", "error('no start today')");
  // Byte E9 is an accented e in Latin-1. In UTF-8 it opens a three-byte sequence, which the quote
  // after it cannot continue.
  WriteFile(dir.path() / "latin1/Main.lua", "print('caf\xe9')");
  WriteFile(dir.path() / "first.lua", "fromFile = arg[1]");
  WriteFile(dir.path() / "endless.lua", "endless = true");
  const std::string d = dir.str();
  struct FolderCase {
    const char* name;
    std::string options;
    int exitCode;
    const char* output;
  };
  // "file-first" passes x to first.lua, which stores it for Awake to print. "options-after" sets
  // `endless`, so Main does not quit and the frame limit ends the run with 3. "main-fails" expects
  // the script's name inside the bundle, Assets/Scripts/Main.txt, and not its path on disk.
  const FolderCase cases[] = {
      {"main", "--scripts " + d + "/game", 7, "Awake hello nil\nInit\nUpdate x3"},
      {"file-first", ("--scripts " + d + "/game " + d + "/first.lua x"), 7, "Awake hello x"},
      {"options-after", ("--scripts " + d + "/game --max-frames 5 " + d + "/endless.lua"), 3, "--max-frames"},
      {"main-fails", ("--scripts " + d + "/broken"), 1, "Lua exception : Assets/Scripts/Main.txt:1: no start today"},
      {"not-utf8", ("--scripts " + d + "/latin1"), 2, "is not UTF-8 text"},
      {"no-folder", ("--scripts " + d + "/none"), 2, "is not a folder"},
      {"no-value", "--scripts", 2, "--scripts needs a folder"},
  };
  for (const auto& c : cases) {
    auto r = RunCommand(std::string(HEARTH_BINARY) + " exec --fast --data " + d + "/data --package " HEARTH_FIXTURES
                        "/package " + c.options);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.name << ": " << r.output;
    EXPECT_NE(r.output.find(c.output), std::string::npos) << c.name << ": " << r.output;
  }
}

// The sample content packed as the game ships it: the script bundle comes through the catalog and the
// resource manager, and Main's lifecycle runs. A package without the bundle does not start the scripts.
TEST(ExecCommand, PackedScriptBundleThroughTheResourceManager) {
  TempDir dir;
  auto packed = RunCommand(std::string(HEARTH_BINARY) + " pack --quiet " HEARTH_SOURCE_DIR "/content " + dir.str() + "/out");
  // Stops the test here, since the first run below needs the packed output.
  ASSERT_EQ(packed.exitCode, 0) << packed.output;
  // RestartLua waits for the catalog's completion callback because the script bundle is found
  // through the catalog.
  WriteFile(dir.path() / "start.lua", R"(
    Game.GameScheduler.Instance.Initialize = true  -- pumps the resource manager's queue
    Engine.Catalog.Initialize():Completed(function() Common.Utils.LuaManager.Instance:RestartLua() end))");
  // Both runs use the same start script and limits, so the package is the only thing that differs
  // on the command line.
  auto run = [&](const std::string& package) {
    return RunCommand(std::string(HEARTH_BINARY) + " exec --fast --max-frames 30 --data " + dir.str() + "/data --package " +
                      package + " " + dir.str() + "/start.lua");
  };
  auto r = run(dir.str() + "/out/package");
  EXPECT_EQ(r.exitCode, 3) << r.output;  // the sample game runs until the frame limit
  EXPECT_NE(r.output.find("preload lua file 3 successed, 0 failed!"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("sample game: Awake, pets Cat\nsample game: Init\n"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("sample game: Update x3"), std::string::npos) << r.output;
  // Looks for a second Init starting one character after the first. If there is no first, npos + 1
  // wraps to 0 and this check passes; the check on Awake and Init above is the one that fails
  // then.
  EXPECT_EQ(r.output.find("sample game: Init", r.output.find("sample game: Init") + 1), std::string::npos);
  // Matches a capital E and a space anywhere in the output, so sample text with a capitalised word
  // ending in E would fail here too.
  EXPECT_EQ(r.output.find("E "), std::string::npos) << r.output;

  auto missing = run(HEARTH_FIXTURES "/package");
  // Code 1 instead of the frame limit's 3 shows that the missing bundle ended the run.
  EXPECT_EQ(missing.exitCode, 1) << missing.output;
  EXPECT_NE(missing.output.find("the script bundle Assets/Res/Text/Default/Lang.txt could not be loaded"),
            std::string::npos) << missing.output;
}

// A script under exec sees the game's host: a queued load through the resource manager starts on the next
// frame with nothing touching the scheduler, as it does after the game's update flow.
TEST(ExecCommand, AQueuedLoadCompletesWithoutTouchingTheScheduler) {
  TempDir dir;
  auto packed = RunCommand(std::string(HEARTH_BINARY) + " pack --quiet " HEARTH_SOURCE_DIR "/content " + dir.str() + "/out");
  ASSERT_EQ(packed.exitCode, 0) << packed.output;
  // Unlike start.lua in the test above, this script leaves GameScheduler alone; the load has to be
  // pumped without its help.
  WriteFile(dir.path() / "load.lua", R"(
    local owner = Engine.SceneObject("owner")
    Engine.Catalog.Initialize():Completed(function()
      Common.Utils.ResManager.Instance:LuaAPI_Load("Assets/Res/Text/Default/en.txt", owner, function(asset)
        print("queued load done:", asset ~= nil, Engine.Time.frame)
        Engine.Application.Quit(0)
      end)
    end))");
  // The 600 frames are a backstop: a load that never completes ends with the limit's code 3
  // instead of hanging the test.
  auto r = RunCommand(std::string(HEARTH_BINARY) + " exec --fast --max-frames 600 --data " + dir.str() +
                      "/data --package " + dir.str() + "/out/package " + dir.str() + "/load.lua");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  // The frame number printed after this is left out of the match, so the load may finish on any
  // frame.
  EXPECT_NE(r.output.find("queued load done:\ttrue"), std::string::npos) << r.output;
}

// Device profiles and settings files with values no device has are refused before anything runs.
TEST(ExecCommand, BadDeviceProfilesAndSettingsAreUsageErrors) {
  TempDir dir;
  WriteFile(dir.path() / "ok.lua", "print('screen', Engine.Screen.width, Engine.Screen.height) Engine.Application.Quit()");
  struct Case {
    const char* profile;
    int exitCode;
    const char* output;
  };
  // The first profile is valid and proves that the file is read at all. The others are well-formed
  // JSON with unusable values: 1e300 fits a double but not a float, 1e12 is beyond 32 bits, and
  // the language is a number where text belongs.
  const Case cases[] = {
      {R"({"screen": [720, 1280]})", 0, "screen\t720\t1280"},
      {R"({"screen": [1e30, 1280]})", 2, "screen width"},
      {R"({"screen": [-720, 1280]})", 2, "screen width"},
      {R"({"dpi": 1e300})", 2, "dpi"},
      {R"({"memoryMb": 1e12})", 2, "memoryMb"},
      {R"({"safeArea": [0, 0, 1e30, 10]})", 2, "safeArea"},
      {R"({"language": 5})", 2, "language"},
  };
  for (const auto& c : cases) {
    // Overwritten for each case, so the runs must stay one after another.
    WriteFile(dir.path() / "device.json", c.profile);
    auto r = RunCommand(std::string(HEARTH_BINARY) + " exec --fast --data " + dir.str() + "/data --package " +
                        HEARTH_FIXTURES "/package --device " + dir.str() + "/device.json " + dir.str() + "/ok.lua");
    EXPECT_EQ(r.exitCode, c.exitCode) << c.profile << ": " << r.output;
    EXPECT_NE(r.output.find(c.output), std::string::npos) << c.profile << ": " << r.output;
  }
  // settings.json that is a folder: a clear error, not an abort.
  std::filesystem::create_directories(dir.path() / "pkg" / "settings.json");
  auto r = RunCommand(std::string(HEARTH_BINARY) + " exec --fast --data " + dir.str() + "/data --package " + dir.str() +
                      "/pkg " + dir.str() + "/ok.lua");
  EXPECT_EQ(r.exitCode, 2) << r.output;
  // Two separate searches leave the wording between the file name and the reason open.
  EXPECT_NE(r.output.find("settings.json: "), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("is a folder"), std::string::npos) << r.output;
}

}  // namespace

// Settings of the package reach the device layer in a real run: the group-link host is the package's own.
TEST(ExecCommand, ThePackagesGroupLinkHostIsUsed) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "pkg");
  // The .test ending is reserved for testing, so this host cannot be a real one, and finding it in
  // the output proves that it came from this file.
  WriteFile(dir.path() / "pkg" / "settings.json", R"({"qqGroupHost": "groups.example.test"})");
  // The key contains an ampersand on purpose: unescaped it would begin a new query parameter, so
  // the URL must carry it as %26.
  WriteFile(dir.path() / "jump.lua", "Game.Plat.DeviceUtil.Device:JumpQQGroup('k&1') Engine.Application.Quit()");
  auto r = RunCommand(std::string(HEARTH_BINARY) + " exec --fast --data " + dir.str() + "/data --package " + dir.str() +
                      "/pkg " + dir.str() + "/jump.lua");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("OpenURL https://groups.example.test/cgi-bin/qm/qr?k=k%261&jump_from=webapi"), std::string::npos)
      << r.output;
}
