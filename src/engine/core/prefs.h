#pragma once
// Stored preferences: text, integer and float entries kept in the persistent data folder
// ("prefs.json"), written atomically after every change.
#include <string>

namespace engine {

class Prefs {
 public:
  static std::string GetString(const std::string& key, const std::string& fallback = "");
  static long long GetInt(const std::string& key, long long fallback = 0);
  static float GetFloat(const std::string& key, float fallback = 0);
  static void SetString(const std::string& key, const std::string& value);
  static void SetInt(const std::string& key, long long value);
  static void SetFloat(const std::string& key, float value);
  static bool HasKey(const std::string& key);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();
  // Forgets what was loaded, so the next access reads the file of the current data folder.
  static void Reload();
};

}  // namespace engine
