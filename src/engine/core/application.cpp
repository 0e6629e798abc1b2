/*
 * Keeps the application's settings and quit request in one process-wide object that the static
 * methods read and write without locking. The string getters return references into it, so a held
 * reference shows a later change. Quit only records a flag and a code; the frame loop has to poll
 * QuitRequested.
 */
#include "engine/core/application.h"

#include <cstdlib>
#include <filesystem>

namespace engine {
namespace {

struct AppState {
  std::string dataFolder;
  std::string packageFolder = ".";
  bool playing = false;
  bool quit = false;
  int exitCode = 0;
  std::string identifier = "com.hearth.game";
  std::string version = "1.0.0";
  std::string platform = "Android";
};

AppState& State() {
  static AppState s;
  return s;
}

std::string DefaultDataFolder() {
  // A variable that is set but empty counts as unset, so the choice falls through to HOME and then
  // to the working folder.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/hearth";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/hearth";
  return "./hearth-data";
}

}  // namespace

const std::string& Application::DataFolder() {
  AppState& s = State();
  if (s.dataFolder.empty()) s.dataFolder = DefaultDataFolder();
  // Runs on each call, so a folder deleted meanwhile comes back. The error is dropped: the path is
  // returned even when the folder could not be created.
  std::error_code ec;
  std::filesystem::create_directories(s.dataFolder, ec);
  return s.dataFolder;
}

// Trailing slashes go, so "/data//" becomes "/data", but "/" alone stays.
void Application::SetDataFolder(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  State().dataFolder = std::move(folder);
}

const std::string& Application::PackageFolder() { return State().packageFolder; }
void Application::SetPackageFolder(std::string folder) { State().packageFolder = std::move(folder); }

bool Application::IsPlaying() { return State().playing; }
void Application::SetPlaying(bool playing) { State().playing = playing; }

void Application::Quit(int exitCode) {
  State().quit = true;
  State().exitCode = exitCode;
}
bool Application::QuitRequested() { return State().quit; }
int Application::ExitCode() { return State().exitCode; }
void Application::ResetQuit() {
  State().quit = false;
  State().exitCode = 0;
}

const std::string& Application::Identifier() { return State().identifier; }
const std::string& Application::Version() { return State().version; }
const std::string& Application::Platform() { return State().platform; }
void Application::SetIdentity(std::string identifier, std::string version, std::string platform) {
  State().identifier = std::move(identifier);
  State().version = std::move(version);
  State().platform = std::move(platform);
}

}  // namespace engine
