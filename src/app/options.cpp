/*
 * Turns command-line words into a CommonOptions record, and such a record into the engine's
 * screen, device, folder and log settings. Parsing touches no engine state: words it does not know
 * go back to the caller in rest, and a command takes its own option off the front and parses what
 * remains again. Applying is a separate, later step that writes the record's values first and the
 * device profile over them. Failures come back as false with a message in error, including those
 * thrown while the profile's JSON is read.
 */
#include "app/options.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/application.h"
#include "engine/core/file_read.h"
#include "engine/core/json_number.h"
#include "engine/core/log.h"
#include "engine/core/math/rect.h"
#include "engine/core/screen.h"
#include "engine/ui/font_library.h"
#include "engine/ui/font_library.h"
#include "host/common/build_settings.h"

namespace hearth::app {
namespace {

// Bounds that keep sizes and densities far from overflow in the layout arithmetic.
constexpr long long kMaxScreenSide = 65536;
// One upper limit for both --dpi and the profile's dpi. The lower ends differ: --dpi takes any
// value above 0, the profile starts at 0.001.
constexpr double kMaxDpi = 10000;

// from_chars stops at the first character it cannot use, so success alone is not enough: 440px
// yields 440 with p short of the end and is refused. Words such as nan and inf do parse, so
// callers must bound the result.
bool ParseNumber(const std::string& s, double& out) {
  const char* b = s.data();
  auto [p, ec] = std::from_chars(b, b + s.size(), out);
  return ec == std::errc() && p == b + s.size();
}

// A number too big for long long is refused rather than wrapped. A minus sign is accepted, so
// callers test the sign themselves.
bool ParseInt(const std::string& s, long long& out) {
  const char* b = s.data();
  auto [p, ec] = std::from_chars(b, b + s.size(), out);
  return ec == std::errc() && p == b + s.size();
}

// An empty field between two separators stays as an empty part: 0,,5,5 gives four parts, and the
// second then fails to parse as a number.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  std::stringstream ss(s);
  std::string part;
  while (std::getline(ss, part, sep)) parts.push_back(part);
  return parts;
}

// Both bounds are allowed values. Throws instead of returning false, so a caller can read several
// values in one expression and handle a bad one in a single catch.
template <typename T>
T Number(const nlohmann::json& j, T lowest, T highest, const char* what) {
  auto read = engine::JsonNumber<T>(j);
  if (!read) throw std::range_error(std::string(what) + " must be a number from " + std::to_string(lowest) + " to " + std::to_string(highest));
  T v = *read;
  if (v < lowest || v > highest)
    throw std::range_error(std::string(what) + " must be from " + std::to_string(lowest) + " to " + std::to_string(highest));
  return v;
}

// get would throw on a non-string as well; checking first makes the message name the setting.
std::string Text(const nlohmann::json& j, const char* what) {
  if (!j.is_string()) throw std::range_error(std::string(what) + " must be a string");
  return j.get<std::string>();
}

}  // namespace

// A key that is absent leaves its setting alone. Values take effect one by one: with a good screen
// and dpi 0, the size is already set when dpi fails and false is returned.
bool ApplyDeviceProfileText(std::string_view text, const std::string& path, std::string& error) {
  auto j = nlohmann::json::parse(text, nullptr, false);
  // The parse call stands outside the try, so it is told not to throw and a syntax error arrives
  // here as a discarded value. The object test matters too: contains answers false on an array, so
  // a list would otherwise pass and set nothing.
  if (j.is_discarded() || !j.is_object()) {
    error = "the device profile " + path + " is not a readable JSON object";
    return false;
  }
  try {
    const float side = static_cast<float>(kMaxScreenSide);
    if (j.contains("screen")) {
      const auto& s = j["screen"];
      // at throws when the array is short or the value is no array, and the catch below makes a
      // message of it. Both sides are read before SetSize, so a bad height never lets the width
      // through alone.
      const int w = Number<int>(s.at(0), 1, static_cast<int>(kMaxScreenSide), "screen width");
      const int h = Number<int>(s.at(1), 1, static_cast<int>(kMaxScreenSide), "screen height");
      engine::Screen::SetSize(w, h);
    }
    if (j.contains("safeArea")) {
      const auto& s = j["safeArea"];
      // Same limits as --safe-area: x and y may be negative, width and height may not.
      engine::Screen::SetSafeArea(engine::Rect{Number<float>(s.at(0), -side, side, "safeArea x"),
                                               Number<float>(s.at(1), -side, side, "safeArea y"),
                                               Number<float>(s.at(2), 0, side, "safeArea width"),
                                               Number<float>(s.at(3), 0, side, "safeArea height")});
    }
    if (j.contains("dpi")) engine::Screen::SetDpi(Number<float>(j["dpi"], 1e-3f, static_cast<float>(kMaxDpi), "dpi"));
    if (j.contains("language")) engine::Device::SetSystemLanguage(Text(j["language"], "language"));
    if (j.contains("region")) engine::Device::SetRegionName(Text(j["region"], "region"));
    if (j.contains("deviceId")) engine::Device::SetUniqueIdentifier(Text(j["deviceId"], "deviceId"));
    if (j.contains("memoryMb")) engine::Device::SetMemorySizeMb(Number<int>(j["memoryMb"], 0, 1 << 30, "memoryMb"));
  } catch (const std::exception& e) {
    error = "the device profile " + path + " has a bad value: " + e.what();
    return false;
  }
  return true;
}

namespace {

// An unreadable file fails before any setting has changed.
bool ApplyDeviceProfile(const std::string& path, std::string& error) {
  std::string text, why;
  if (!engine::ReadWholeFile(path, text, why)) {
    error = "the device profile " + why;
    return false;
  }
  return ApplyDeviceProfileText(text, path, error);
}

}  // namespace

// The defaults printed here repeat the initialisers in CommonOptions, such as 440 for dpi and
// 36000 for maxFrames, so a change there needs one here too.
const char* CommonOptionsHelp() {
  return "common options:\n"
         "  --package DIR        the app package (aa/, Resources/, settings.json); default .\n"
         "  --data DIR           persistent data folder; default $XDG_DATA_HOME/hearth or ~/.local/share/hearth\n"
         "  --screen WxH         screen size in pixels; default 1080x1920\n"
         "  --safe-area X,Y,W,H  safe area in pixels; default the whole screen\n"
         "  --dpi N              screen density; default 440\n"
         "  --lang NAME          system language name (ChineseSimplified, English, ...); default ChineseSimplified\n"
         "  --region CODE        region name; default CN\n"
         "  --device FILE        device profile (JSON: screen, safeArea, dpi, language, region, deviceId, memoryMb)\n"
         "  --dt SECONDS         fixed frame time; default 1/60\n"
         "  --fast               run frames back to back instead of paced to real time\n"
         "  --max-frames N       stop after N frames (exit code 3); default 36000\n"
         "  --log-file FILE      also write log lines to FILE\n"
         "  --native FILE.lua    a Lua file answers the native layer's calls; default the desktop layer\n"
         "  --audio-out FILE.wav write the sound mix to FILE (16-bit stereo, 48 kHz); default nothing heard\n"
         "  --ui-font FILE       font file for UI text; default a CJK font found on the system\n"
         "  --screenshot N:FILE  draw frame N and save it as a PNG picture (repeatable)\n"
         "  --window             show the frames in a desktop window (mouse = one finger, wheel = scroll,\n"
         "                       keys = keys, closing it quits); sound goes to the sound device\n";
}

// Appends to rest without clearing it, so a caller that parses repeatedly empties it first. For
// example, --fast --auto --dpi 300 a.lua --dpi 5 sets fast and a dpi of 300 and leaves --auto
// a.lua --dpi 5 in rest.
bool ParseCommonOptions(const std::vector<std::string>& args, CommonOptions& o, std::vector<std::string>& rest,
                        std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.empty() || a[0] != '-' || a == "-") {
      rest.insert(rest.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
      return true;
    }
    // The -- itself is dropped, and the words after it pass through even when they start with a
    // dash.
    if (a == "--") {
      rest.insert(rest.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
      return true;
    }
    // Moves i onto the value, so the loop's own step then reaches the next option. The next word
    // is taken whatever it looks like, and a still refers to the option's name after i has moved.
    auto value = [&](std::string& v) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      v = args[++i];
      return true;
    };
    std::string v;
    if (a == "--fast") {
      o.fast = true;
    } else if (a == "--window") {
      o.window = true;
    } else if (a == "--package") {
      if (!value(o.package)) return false;
    } else if (a == "--data") {
      if (!value(o.data)) return false;
    } else if (a == "--screen") {
      if (!value(v)) return false;
      auto parts = Split(v, 'x');
      long long w = 0, h = 0;
      // The size test comes first because the parts are indexed after it. Limits are checked as
      // long long, before the casts to int below could cut a large number down.
      if (parts.size() != 2 || !ParseInt(parts[0], w) || !ParseInt(parts[1], h) || w <= 0 || h <= 0 ||
          w > kMaxScreenSide || h > kMaxScreenSide) {
        error = "--screen takes WIDTHxHEIGHT in pixels, such as 1080x1920, each side at most " +
                std::to_string(kMaxScreenSide);
        return false;
      }
      o.screenWidth = static_cast<int>(w);
      o.screenHeight = static_cast<int>(h);
    } else if (a == "--safe-area") {
      if (!value(v)) return false;
      auto parts = Split(v, ',');
      std::vector<float> area;
      for (auto& p : parts) {
        double d = 0;
        // Stopping at the first bad part leaves area short, so the count test below catches it as
        // well as a wrong number of parts. isfinite is needed for NaN, which the comparison with
        // the limit would let through.
        if (!ParseNumber(p, d) || !std::isfinite(d) || std::fabs(d) > kMaxScreenSide) break;
        area.push_back(static_cast<float>(d));
      }
      if (area.size() != 4 || area[2] < 0 || area[3] < 0) {
        error = "--safe-area takes X,Y,W,H in pixels, such as 0,80,1080,1760";
        return false;
      }
      o.safeArea = area;
    } else if (a == "--dpi") {
      double d = 0;
      // Negating the range test refuses NaN, which fails both comparisons. A missing value ends
      // here too and gets this message in place of the general one.
      if (!value(v) || !ParseNumber(v, d) || !(d > 0 && d <= kMaxDpi)) {
        error = "--dpi takes a positive number, at most " + std::to_string(static_cast<int>(kMaxDpi));
        return false;
      }
      o.dpi = static_cast<float>(d);
    } else if (a == "--lang") {
      if (!value(o.language)) return false;
    } else if (a == "--region") {
      if (!value(o.region)) return false;
    } else if (a == "--device") {
      if (!value(o.deviceProfile)) return false;
    } else if (a == "--dt") {
      double d = 0;
      // Written so that NaN fails it too.
      if (!value(v) || !ParseNumber(v, d) || !(d > 0 && d <= 10)) {
        error = "--dt takes a frame time in seconds, above 0 and at most 10";
        return false;
      }
      o.frameTime = d;
    } else if (a == "--max-frames") {
      long long n = 0;
      if (!value(v) || !ParseInt(v, n) || n < 0) {
        error = "--max-frames takes a whole number of frames";
        return false;
      }
      o.maxFrames = n;
    } else if (a == "--log-file") {
      if (!value(o.logFile)) return false;
    } else if (a == "--native") {
      if (!value(o.nativeScript)) return false;
    } else if (a == "--audio-out") {
      if (!value(o.audioOut)) return false;
    } else if (a == "--ui-font") {
      if (!value(o.uiFont)) return false;
    } else if (a == "--screenshot") {
      if (!value(v)) return false;
      // The first colon splits, so the file name may contain more of them. 30:splash.png gives
      // frame 30 and splash.png, while 30: has nothing after the colon and fails.
      const size_t colon = v.find(':');
      long long n = 0;
      if (colon == std::string::npos || !ParseInt(v.substr(0, colon), n) || n < 1 || colon + 1 >= v.size()) {
        error = "--screenshot takes FRAME:FILE.png, a frame number from 1 and a file, such as 30:splash.png";
        return false;
      }
      o.screenshots.emplace_back(n, v.substr(colon + 1));
    } else {
      // Only the option word is stored here. Its value, having no dash, ends the parse on the next
      // round: --until main-awake --fast leaves all three words in rest, and --fast is read once
      // the caller has taken off the first two.
      rest.push_back(a);  // a command's own option
    }
  }
  return true;
}

bool ApplyCommonOptions(const CommonOptions& o, std::string& error) {
  std::error_code ec;
  // With an error_code this overload does not throw; a path that cannot be examined counts as no
  // folder.
  if (!std::filesystem::is_directory(o.package, ec)) {
    error = "the package folder " + o.package + " does not exist (give it with --package DIR)";
    return false;
  }
  engine::Application::SetPackageFolder(o.package);
  if (!o.uiFont.empty()) {
    if (!std::filesystem::is_regular_file(o.uiFont, ec)) {
      error = "the UI font " + o.uiFont + " does not exist (give a font file with --ui-font FILE)";
      return false;
    }
    engine::FontLibrary::SetDefaultFontPath(o.uiFont);
  }
  if (!o.data.empty()) engine::Application::SetDataFolder(o.data);
  engine::Screen::SetSize(o.screenWidth, o.screenHeight);
  engine::Screen::SetDpi(o.dpi);
  // The indexing relies on ParseCommonOptions storing exactly four numbers; other code that fills
  // safeArea must do the same.
  if (o.safeArea) engine::Screen::SetSafeArea(engine::Rect{(*o.safeArea)[0], (*o.safeArea)[1], (*o.safeArea)[2], (*o.safeArea)[3]});
  else engine::Screen::ClearSafeArea();
  engine::Device::SetSystemLanguage(o.language);
  engine::Device::SetRegionName(o.region);
  // Has to follow the setters above for the profile to win: --dpi 300 with a profile dpi of 440
  // ends at 440.
  if (!o.deviceProfile.empty() && !ApplyDeviceProfile(o.deviceProfile, error)) return false;
  if (!o.logFile.empty() && !engine::Log::OpenFile(o.logFile)) {
    error = "cannot open the log file " + o.logFile;
    return false;
  }
  if (!Game::BuildSettings::LoadFromPackage(o.package, error)) return false;
  return true;
}

}  // namespace hearth::app
