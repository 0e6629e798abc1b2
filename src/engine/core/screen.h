#pragma once
// Screen size in pixels, density, safe area and the never-sleep flag; set from the command line.
#include <string>

#include "engine/core/math/rect.h"

namespace engine {

class Screen {
 public:
  static int width() { return s_.width; }
  static int height() { return s_.height; }
  static float dpi() { return s_.dpi; }
  // The safe area; the whole screen unless set.
  static Rect safeArea() { return s_.safeAreaSet ? s_.safeArea : Rect{0, 0, float(s_.width), float(s_.height)}; }
  static bool neverSleep() { return s_.neverSleep; }
  static void SetNeverSleep(bool on) { s_.neverSleep = on; }

  static void SetSize(int width, int height) {
    s_.width = width;
    s_.height = height;
  }
  static void SetDpi(float dpi) { s_.dpi = dpi; }
  static void SetSafeArea(const Rect& area) {
    s_.safeArea = area;
    s_.safeAreaSet = true;
  }
  static void ClearSafeArea() { s_.safeAreaSet = false; }

 private:
  struct State {
    int width = 1080;
    int height = 1920;
    float dpi = 440;
    Rect safeArea{0, 0, 1080, 1920};
    bool safeAreaSet = false;
    bool neverSleep = false;
  };
  static State s_;
};

// Facts about the device, with defaults of a typical phone.
class Device {
 public:
  static const std::string& systemLanguage() { return s_.language; }
  static const std::string& regionName() { return s_.region; }
  static const std::string& uniqueIdentifier() { return s_.uniqueId; }
  static int memorySizeMb() { return s_.memoryMb; }
  static void SetSystemLanguage(std::string v) { s_.language = std::move(v); }
  static void SetRegionName(std::string v) { s_.region = std::move(v); }
  static void SetUniqueIdentifier(std::string v) { s_.uniqueId = std::move(v); }
  static void SetMemorySizeMb(int v) { s_.memoryMb = v; }

 private:
  struct State {
    std::string language = "ChineseSimplified";
    std::string region = "CN";
    std::string uniqueId = "hearth-headless-device";
    int memoryMb = 4096;
  };
  static State s_;
};

}  // namespace engine
