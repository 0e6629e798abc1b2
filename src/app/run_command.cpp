// `hearth run [options] [--auto] [--until EVENT] [--tap X,Y[@EVENT]] [--timeout SECONDS]`: boots the app
// package as a phone would: the entry component, the splash, the update flow against the servers of settings.json, the
// start button, the scripts.
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "app/command_registry.h"
#include "app/engine_session.h"
#include "app/options.h"
#include "app/run_watcher.h"
#include "engine/core/application.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/ui/event_system.h"
#include "host/boot/boot_links.h"
#include "host/boot/game_entry.h"
#include "host/boot/game_launcher.h"

namespace hearth::app {
namespace {

using Game::GameLauncher;
using Until = RunWatcher::Until;

// The exit codes listed here repeat enum RunExit, and the 300 seconds repeat the initial value of
// timeout in Run; keep them in step.
const char* kHelp =
    "usage: hearth run [options] [--auto] [--until EVENT] [--tap X,Y[@EVENT]] [--timeout SECONDS]\n\n"
    "Boots the app package (--package DIR) the way the phone does: the entry component, the splash, the\n"
    "real-name gate, the update flow against the servers named by the package's settings.json, the start\n"
    "button, then the scripts' Main. The splash states and the downloaded bytes are reported on stderr.\n\n"
    "--auto             taps what a player must tap: each prompt's confirm button and the start button, as\n"
    "                   touches at the buttons' screen positions (a retry prompt at most twice)\n"
    "--until EVENT      ends the run with exit code 0 once EVENT happens: start-button (the start button is\n"
    "                   shown), main-awake (the scripts' Main has run Awake and Init) or the name of a\n"
    "                   script event; default with --auto: main-awake\n"
    "--tap X,Y[@EVENT]  one tap at the screen point X,Y (pixels from the bottom left) once Main has run\n"
    "                   Awake and Init, or once the script event EVENT has been raised\n"
    "--timeout SECONDS  wall time allowed for EVENT (default 300)\n"
    "--fast             (common option) frames back to back instead of paced to real time\n\n"
    "exit codes: 0 EVENT happened (or the engine quit with 0); 1 Main failed to start; 2 bad options;\n"
    "3 --max-frames frames passed first; 4 the boot waits for the player (a prompt or the start button)\n"
    "without --auto; 5 the store-update popup asks for a newer app; 6 the update kept failing at the\n"
    "retry prompt; 7 --timeout passed first; 8 a tap did not reach its button.\n\n";

// Returns the exit code so that a caller can report and leave in one statement. A session that
// fails to start goes through here too and also ends with code 2.
int Usage(const std::string& message) {
  std::fprintf(stderr, "hearth run: %s\n", message.c_str());
  return kRunBadOptions;
}

int Run(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // Looks at each word, even one that stands as another option's value, so --until --help prints
  // the help and starts nothing.
  for (const auto& a : args) {
    if (a == "--help" || a == "-h") {
      std::printf("%s%s", kHelp, CommonOptionsHelp());
      return 0;
    }
  }
  CommonOptions options;
  std::vector<std::string> rest;
  std::string error;
  bool autoTap = false;
  Until until = Until::None;
  std::string untilEvent;
  double timeout = 300;
  bool tapAfterAwake = false;
  engine::Vector2 tapPoint{0, 0};
  std::string tapAfter;
  bool maxFramesGiven = false;
  // Needs its own scan because the parsed record holds only the number: a given 36000 looks the
  // same as the default.
  for (const auto& a : args) maxFramesGiven = maxFramesGiven || a == "--max-frames";
  while (true) {
    // Each pass that goes on takes one or two words off the front, so the loop ends. --auto --tap
    // 5,6 --fast needs three passes: one takes --auto, one takes --tap with its point, and the
    // last reads --fast and finds rest empty.
    rest.clear();
    if (!ParseCommonOptions(args, options, rest, error)) return Usage(error);
    if (rest.empty()) break;
    if (rest[0] == "--auto") {
      autoTap = true;
      args.assign(rest.begin() + 1, rest.end());
    } else if (rest[0] == "--until") {
      if (rest.size() < 2 || rest[1].empty())
        return Usage("--until needs an event: start-button, main-awake or a script event's name");
      if (rest[1] == "start-button") {
        until = Until::StartButton;
      } else if (rest[1] == "main-awake") {
        until = Until::MainAwake;
      } else {
        // Names other than the two above are not checked against anything, so a misspelt
        // start-button is awaited as a script event.
        until = Until::ScriptEvent;
        untilEvent = rest[1];
      }
      args.assign(rest.begin() + 2, rest.end());
    } else if (rest[0] == "--tap") {
      float x = 0, y = 0;
      int used = 0;
      const std::string spec = rest.size() < 2 ? std::string() : rest[1];
      // %n stores how many characters were read and is not counted in the result, hence 2. For
      // 540,960@ROOM_READY used is 7, the index of the @, and the event's name starts at 8. An @
      // with no name after it is refused, as is other text behind the point.
      if (std::sscanf(spec.c_str(), "%f,%f%n", &x, &y, &used) != 2 ||
          (spec[used] != 0 && (spec[used] != '@' || spec[used + 1] == 0)))
        return Usage("--tap needs a screen point X,Y in pixels, optionally @EVENT, e.g. --tap 540,960@ROOM_READY");
      if (spec[used] == '@') tapAfter = spec.substr(used + 1);
      // Set for both forms of --tap; an empty tapAfter marks the one without an event.
      tapAfterAwake = true;
      tapPoint = {x, y};
      args.assign(rest.begin() + 2, rest.end());
    } else if (rest[0] == "--timeout") {
      char* end = nullptr;
      timeout = rest.size() < 2 ? 0 : std::strtod(rest[1].c_str(), &end);
      // *end is non-zero when text follows the number, so 30s is refused. An empty word converts
      // to 0 and fails the test against 0, as NaN does.
      if (rest.size() < 2 || !end || *end || !(timeout > 0)) return Usage("--timeout needs a number of seconds above 0");
      args.assign(rest.begin() + 2, rest.end());
    } else {
      return Usage("unknown option " + rest[0] + " (see hearth run --help)");
    }
  }
  // Must come before the frame limit is chosen below, so that --auto alone also counts as awaiting
  // an event.
  if (autoTap && until == Until::None) until = Until::MainAwake;
  // The wall-time limit governs a run that awaits an event; frames back to back would use up the frame
  // limit first.
  if (until != Until::None && !maxFramesGiven) options.maxFrames = std::numeric_limits<long long>::max();

  EngineSession session(options);
  if (!session.Start(error)) return Usage(error);
  // Installed before the first frame. The code passed to Quit here, 5, is the one ExitCode hands
  // back at the end of Run.
  GameLauncher::links().quit = [] {
    std::fprintf(stderr, "hearth run: the store-update popup asks for a newer app\n");
    engine::Application::Quit(kRunStoreUpdate);
  };

  // The first scene: the event system that turns touches into clicks, the run's watcher, the entry.
  engine::SceneObject* events = engine::SceneObject::Create("EventSystem");
  engine::World::Current().DontDestroyOnLoad(events);
  events->AddComponent<engine::EventSystem>();
  engine::SceneObject* watcherObject = engine::SceneObject::Create("hearth.run");
  engine::World::Current().DontDestroyOnLoad(watcherObject);
  auto* watcher = watcherObject->AddComponent<RunWatcher>();
  // AddComponent has already constructed the watcher, so its constructor sees only the defaults.
  // These values must be in place before the engine's Run below starts stepping frames.
  watcher->autoTap = autoTap;
  watcher->until = until;
  watcher->untilEvent = untilEvent;
  watcher->timeoutSeconds = timeout;
  watcher->tapAfterAwake = tapAfterAwake;
  watcher->tapPoint = tapPoint;
  watcher->tapAfter = tapAfter;
  // Created after the event system and the watcher, so both exist before the entry component does.
  // Unlike theirs, its object is not passed to DontDestroyOnLoad.
  engine::SceneObject::Create("GameEntry")->AddComponent<GameEntry>();

  if (!session.engine().Run(options.maxFrames)) {
    std::fprintf(stderr, "hearth run: the boot did not reach the event within %lld frames (--max-frames)\n",
                 options.maxFrames);
    return kRunMaxFrames;
  }
  // Reached when the engine stopped before the frame limit; the result is the code given to
  // Application::Quit.
  return engine::Application::ExitCode();
}

// The first string is the word typed after hearth, the second a one-line summary. Run has internal
// linkage, so this pointer is how code outside reaches it.
Registration run("run", "boot the app package: splash, update flow, start button, scripts", &Run);

}  // namespace
}  // namespace hearth::app
