#pragma once
// The options every command that runs the engine shares, and how they set up the engine's facts.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hearth::app {

struct CommonOptions {
  std::string package = ".";
  std::string data;  // empty: the default data folder
  int screenWidth = 1080, screenHeight = 1920;
  std::optional<std::vector<float>> safeArea;  // x, y, w, h
  float dpi = 440;
  std::string language = "ChineseSimplified";
  std::string region = "CN";
  std::string deviceProfile;
  double frameTime = 1.0 / 60.0;
  bool fast = false;
  long long maxFrames = 36000;
  std::string logFile;
  std::string nativeScript;  // --native: a Lua file that plays the native layer
  std::string audioOut;      // --audio-out: the mix written to this WAV file
  std::string uiFont;  // empty: the system's CJK font
};

// The help text of the common options, for `CMD --help`.
const char* CommonOptionsHelp();

// Reads the common options out of args, leaving the others (and positional arguments) in `rest`.
// Options end at the first positional argument (the script), so a script's own arguments pass through.
// Returns false with a message when an option is malformed.
bool ParseCommonOptions(const std::vector<std::string>& args, CommonOptions& out, std::vector<std::string>& rest,
                        std::string& error);

// Applies a device profile's JSON text to the engine's screen and device facts; `path` names it in
// messages. False with a message on a malformed profile or a value out of range.
bool ApplyDeviceProfileText(std::string_view text, const std::string& path, std::string& error);

// Applies the options: folders, screen, device facts, log file, per-build settings of the package.
bool ApplyCommonOptions(const CommonOptions& options, std::string& error);

}  // namespace hearth::app
