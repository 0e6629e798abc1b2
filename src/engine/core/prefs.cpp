/*
 * Keeps all preferences in one JSON object in memory and writes the whole object back after each
 * change. Getters and setters reach it through Values(), which loads the file on first use and
 * again when the data folder changes. Setters check the text with Storable, change the object,
 * then call Save. The state is shared by the whole process and has no lock.
 */
#include "engine/core/prefs.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/json_depth.h"

#include "engine/core/application.h"
#include "engine/core/atomic_file.h"
#include "engine/core/file_read.h"
#include "engine/core/log.h"

namespace engine {
namespace {

struct PrefsState {
  bool loaded = false;
  std::string folder;
  nlohmann::json values = nlohmann::json::object();
};

// A function-local static is built on first call, so preferences can be used while other statics
// are still being initialised.
PrefsState& State() {
  static PrefsState s;
  return s;
}

std::string PrefsPath() { return Application::DataFolder() + "/prefs.json"; }

// Entries hold a key and a plain value; a little nesting is tolerated for entries written by hand.
constexpr int kPrefsDepthLimit = 16;

nlohmann::json& Values() {
  PrefsState& s = State();
  if (!s.loaded || s.folder != Application::DataFolder()) {
    // Set before reading, so a missing or unreadable file is tried and logged once, not on every
    // access.
    s.loaded = true;
    s.folder = Application::DataFolder();
    s.values = nlohmann::json::object();
    std::error_code ec;
    std::string text, why;
    // With the error code overload a failed check gives false instead of throwing, so it counts as
    // nothing stored.
    if (!std::filesystem::exists(PrefsPath(), ec)) {
      // nothing stored yet
    } else if (!ReadWholeFile(PrefsPath(), text, why)) {
      Log::Error("Stored preferences are unreadable and were reset: " + why);
    } else if (JsonNestsDeeperThan(text, kPrefsDepthLimit)) {
      // Entries are flat; a deeply nested file is not ours, and saving it again would recurse per level.
      Log::Error("Stored preferences are unreadable and were reset: " + PrefsPath() + ": " +
                 JsonTooDeepMessage(kPrefsDepthLimit));
    } else {
      auto parsed = nlohmann::json::parse(text, nullptr, false);
      // Parsing without exceptions yields a discarded value on bad input, which is not an object.
      // Valid JSON of another shape, such as [1, 2], is reset too.
      if (parsed.is_object()) s.values = std::move(parsed);
      else Log::Error("Stored preferences are unreadable and were reset: " + PrefsPath());
    }
  }
  return s.values;
}

// JSON holds text only as UTF-8: a key or value that is not is refused, so it can never stop later saves.
bool Storable(const std::string& key, const std::string* value) {
  try {
    (void)nlohmann::json(key).dump();
    if (value) (void)nlohmann::json(*value).dump();
    return true;
  } catch (const nlohmann::json::exception&) {
    // The replace handler substitutes invalid bytes, so writing the bad key into the message
    // cannot throw again.
    Log::Error("Preference " + nlohmann::json(key).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
               " refused: its " + (value ? "key or value" : "key") + " is not valid UTF-8");
    return false;
  }
}

void Save() {
  std::string error;
  std::string text;
  try {
    text = Values().dump(2);
  } catch (const nlohmann::json::exception& e) {
    Log::Error(std::string("Saving preferences failed: ") + e.what());
    return;
  }
  // If the write fails, the change stays in memory and the next successful save includes it.
  if (!WriteFileAtomically(PrefsPath(), text, error)) Log::Error("Saving preferences failed: " + error);
}

}  // namespace

std::string Prefs::GetString(const std::string& key, const std::string& fallback) {
  auto& v = Values();
  auto it = v.find(key);
  return it != v.end() && it->is_string() ? it->get<std::string>() : fallback;
}

long long Prefs::GetInt(const std::string& key, long long fallback) {
  auto& v = Values();
  auto it = v.find(key);
  return it != v.end() && it->is_number_integer() ? it->get<long long>() : fallback;
}

float Prefs::GetFloat(const std::string& key, float fallback) {
  auto& v = Values();
  auto it = v.find(key);
  // Types are not converted: a hand-written 3 gives the fallback here, while 3.0 is read.
  // SetFloat(3) is dumped as 3.0, so it still reads back as a float.
  return it != v.end() && it->is_number_float() ? it->get<float>() : fallback;
}

void Prefs::SetString(const std::string& key, const std::string& value) {
  if (!Storable(key, &value)) return;
  Values()[key] = value;
  Save();
}
void Prefs::SetInt(const std::string& key, long long value) {
  if (!Storable(key, nullptr)) return;
  Values()[key] = value;
  Save();
}
void Prefs::SetFloat(const std::string& key, float value) {
  if (!Storable(key, nullptr)) return;
  Values()[key] = static_cast<double>(value);
  Save();
}
bool Prefs::HasKey(const std::string& key) { return Values().contains(key); }
void Prefs::DeleteKey(const std::string& key) {
  // erase returns the number of entries removed, so deleting an absent key does not touch the
  // file.
  if (Values().erase(key)) Save();
}
void Prefs::DeleteAll() {
  // Going through Values() marks the state as loaded; otherwise Save would read the old file back
  // in.
  Values() = nlohmann::json::object();
  Save();
}
// Only clears the flag; changes whose save failed are dropped at the next access.
void Prefs::Reload() { State().loaded = false; }

}  // namespace engine
