#pragma once
// The application: its folders, identity and lifetime, set from the command line or a device profile.
#include <string>

namespace engine {

class Application {
 public:
  // Persistent data folder (--data); created on first use.
  static const std::string& DataFolder();
  static void SetDataFolder(std::string folder);

  // The app package folder (--package): aa/, Resources/, settings.json.
  static const std::string& PackageFolder();
  static void SetPackageFolder(std::string folder);

  static bool IsPlaying();
  static void SetPlaying(bool playing);

  // Asks the frame loop to stop after the current frame with this exit code.
  static void Quit(int exitCode = 0);
  static bool QuitRequested();
  static int ExitCode();
  static void ResetQuit();

  static const std::string& Identifier();
  static const std::string& Version();
  static const std::string& Platform();
  static void SetIdentity(std::string identifier, std::string version, std::string platform);
};

}  // namespace engine
