// Script registration of the application, time, screen, device, input, log and preferences.
#include "engine/core/application.h"
#include "engine/core/input.h"
#include "engine/core/json_number.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/screen.h"
#include "engine/core/time.h"
#include "engine/lua/bind.h"

namespace engine {
namespace {

// A script may leave the code out, which means exit code 0.
void Quit(std::optional<int> code) { Application::Quit(code.value_or(0)); }
std::string DataFolder() { return Application::DataFolder(); }

struct Touches {
  std::vector<Touch> list;
};

// A number of a touch entry, range-checked: script numbers may be anything.
template <typename T>
T TouchNumber(const nlohmann::json& t, const char* key, T fallback) {
  // A missing key and an explicit null both give the fallback, so a script can name just the
  // fields it needs: {x=10} becomes finger 0 at (10, 0) with no movement and phase 0.
  auto it = t.find(key);
  if (it == t.end() || it->is_null()) return fallback;
  try {
    return JsonNumberOrThrow<T>(*it);
  } catch (const std::range_error& e) {
    // Rethrown with the key in front, as in "touch x: ...", so the message tells which field was
    // out of range.
    throw std::invalid_argument(std::string("touch ") + key + ": " + e.what());
  }
}

// Replaces the whole set of touches. The list is built completely before Input sees it, so one bad
// entry throws and leaves the earlier touches as they were. A value that is not an array gives an
// empty list, which clears them.
void SetTouches(nlohmann::json touches) {
  std::vector<Touch> list;
  if (touches.is_array()) {
    for (const auto& t : touches) {
      Touch touch;
      // Without this test a number or a string would pass as a touch of all defaults, because find
      // on a non-object finds nothing.
      if (!t.is_object()) throw std::invalid_argument("a touch must be a table {fingerId=, x=, y=, phase=}");
      touch.fingerId = TouchNumber<int>(t, "fingerId", 0);
      touch.position = Vector2{TouchNumber<float>(t, "x", 0.f), TouchNumber<float>(t, "y", 0.f)};
      touch.deltaPosition = Vector2{TouchNumber<float>(t, "dx", 0.f), TouchNumber<float>(t, "dy", 0.f)};
      int phase = TouchNumber<int>(t, "phase", 0);
      // The cast below does not check its value, so -1 or 5 has to be stopped here.
      if (phase < 0 || phase > 4) throw std::invalid_argument("touch phase must be 0 to 4");
      touch.phase = static_cast<TouchPhase>(phase);
      list.push_back(touch);
    }
  }
  Input::SetTouches(std::move(list));
}

// Gives the touch under the same keys that SetTouches reads, so a script can change the table and
// pass it back in a list. An index with no touch gives null.
nlohmann::json GetTouch(int index) {
  const Touch* t = Input::GetTouch(index);
  if (!t) return nullptr;
  return {{"fingerId", t->fingerId}, {"x", t->position.x}, {"y", t->position.y},
          {"dx", t->deltaPosition.x}, {"dy", t->deltaPosition.y}, {"phase", static_cast<int>(t->phase)}};
}

// A button left out counts as released, so holding one across calls means passing true each time.
void SetMouse(float x, float y, std::optional<bool> left, std::optional<bool> right) {
  Input::SetMouse(Vector2{x, y}, left.value_or(false), right.value_or(false));
}

struct DebugLog {
  static void Info(std::string text) { Log::Info(text); }
  static void Warning(std::string text) { Log::Warning(text); }
  static void Error(std::string text) { Log::Error(text); }
};

// The fallback is optional for scripts: leaving it out gives an empty string here and 0 in the two
// number versions below.
std::string PrefString(std::string key, std::optional<std::string> fallback) { return Prefs::GetString(key, fallback.value_or("")); }
long long PrefInt(std::string key, std::optional<long long> fallback) { return Prefs::GetInt(key, fallback.value_or(0)); }
float PrefFloat(std::string key, std::optional<float> fallback) { return Prefs::GetFloat(key, fallback.value_or(0)); }

}  // namespace

// Ties each C++ function to the name scripts use for it. The quoted names are the script
// interface, so changing one breaks the scripts that use it. A property given two functions can
// also be set, as timeScale and neverSleep can; the others have a getter only. The wrappers above
// stand in where an argument is optional or a table has to be converted.
HEARTH_REGISTER {
  using lua::ClassBuilder;
  ClassBuilder<Application>("Engine.Application")
      .staticMethod<&Quit>("Quit")
      .staticProperty<&DataFolder>("dataFolder")
      .staticProperty<&Application::IsPlaying>("isPlaying")
      .staticProperty<&Application::Identifier>("identifier")
      .staticProperty<&Application::Version>("version")
      .staticProperty<&Application::Platform>("platform");

  ClassBuilder<Time>("Engine.Time")
      .staticProperty<&Time::frameTime>("frameTime")
      .staticProperty<&Time::unscaledFrameTime>("unscaledFrameTime")
      .staticProperty<&Time::time>("time")
      .staticProperty<&Time::unscaledTime>("unscaledTime")
      .staticProperty<&Time::frame>("frame")
      .staticProperty<&Time::timeScale, &Time::SetTimeScale>("timeScale")
      .staticProperty<&Time::realtimeSinceStartup>("realtimeSinceStartup");

  ClassBuilder<Screen>("Engine.Screen")
      .staticProperty<&Screen::width>("width")
      .staticProperty<&Screen::height>("height")
      .staticProperty<&Screen::dpi>("dpi")
      .staticProperty<&Screen::safeArea>("safeArea")
      .staticProperty<&Screen::neverSleep, &Screen::SetNeverSleep>("neverSleep");

  ClassBuilder<Device>("Engine.Device")
      .staticProperty<&Device::systemLanguage>("systemLanguage")
      .staticProperty<&Device::regionName>("regionName")
      .staticProperty<&Device::uniqueIdentifier>("uniqueIdentifier")
      .staticProperty<&Device::memorySizeMb>("memorySize");

  ClassBuilder<Input>("Engine.Input")
      .staticMethod<&SetTouches>("SetTouches")
      .staticMethod<&SetMouse>("SetMouse")
      .staticMethod<&Input::SetWheel>("SetWheel")
      .staticMethod<&Input::SetKey>("SetKey")
      .staticProperty<&Input::touchCount>("touchCount")
      .staticMethod<&GetTouch>("GetTouch")
      .staticProperty<&Input::mousePosition>("mousePosition")
      .staticMethod<&Input::GetMouseButton>("GetMouseButton")
      .staticMethod<&Input::GetMouseButtonDown>("GetMouseButtonDown")
      .staticMethod<&Input::GetMouseButtonUp>("GetMouseButtonUp")
      .staticProperty<&Input::wheel>("wheel")
      .staticMethod<&Input::GetKey>("GetKey")
      .staticMethod<&Input::GetKeyDown>("GetKeyDown")
      .staticMethod<&Input::GetKeyUp>("GetKeyUp");

  ClassBuilder<DebugLog>("Engine.Debug")
      .staticMethod<&DebugLog::Info>("Log")
      .staticMethod<&DebugLog::Warning>("LogWarning")
      .staticMethod<&DebugLog::Error>("LogError");

  ClassBuilder<Prefs>("Engine.Prefs")
      .staticMethod<&PrefString>("GetString")
      .staticMethod<&PrefInt>("GetInt")
      .staticMethod<&PrefFloat>("GetFloat")
      .staticMethod<&Prefs::SetString>("SetString")
      .staticMethod<&Prefs::SetInt>("SetInt")
      .staticMethod<&Prefs::SetFloat>("SetFloat")
      .staticMethod<&Prefs::HasKey>("HasKey")
      .staticMethod<&Prefs::DeleteKey>("DeleteKey")
      .staticMethod<&Prefs::DeleteAll>("DeleteAll");
}

}  // namespace engine
