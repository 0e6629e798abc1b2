/*
 * Holds one process-wide settings object and replaces it from the package's settings.json.
 * LoadFromPackage reads the file and passes its text to LoadFromText, which fills a separate
 * object, checks it and only then stores it. A failed load therefore leaves the settings in force
 * untouched.
 */
#include "host/common/build_settings.h"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/core/file_read.h"
#include "engine/core/json_number.h"

namespace Game {
namespace {

BuildSettings& Slot() {
  static BuildSettings settings;
  return settings;
}

// A missing key counts as success and leaves the default in out. A value that cannot be converted
// turns the exception into a message naming the key.
template <typename T>
bool Read(const nlohmann::json& j, const char* key, T& out, std::string& error) {
  auto it = j.find(key);
  if (it == j.end()) return true;
  try {
    out = engine::FromJson<T>(*it);
    return true;
  } catch (const std::exception& e) {
    error = std::string("settings.json: key \"") + key + "\" has a bad value: " + e.what();
    return false;
  }
}

}  // namespace

// Refers to the shared object itself, so a reference kept by a caller shows the values of a later
// Set or load.
const BuildSettings& BuildSettings::Current() { return Slot(); }
void BuildSettings::Set(const BuildSettings& settings) { Slot() = settings; }

bool BuildSettings::LoadFromPackage(const std::string& packageDir, std::string& error) {
  const std::filesystem::path file = std::filesystem::path(packageDir) / "settings.json";
  std::error_code ec;
  // Only a missing file means the defaults: one that is there but unreadable must not fall back to
  // the built-in development key.
  if (!std::filesystem::exists(file, ec) && !ec) return true;
  std::string text, why;
  if (!engine::ReadWholeFile(file, text, why)) {
    error = "settings.json: " + why;
    return false;
  }
  return LoadFromText(text, error, file.string());
}

bool BuildSettings::LoadFromText(std::string_view text, std::string& error, const std::string& where) {
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    error = "settings.json: not a JSON object: " + where;
    return false;
  }
  // Starts from the built-in defaults, not from the settings in force: a key absent from the text
  // returns to its default even if an earlier Set had changed it.
  BuildSettings s;
  // The chain stops at the first bad key, so error describes that one and is not overwritten by
  // later reads.
  bool ok = Read(j, "devCheckHost", s.devCheckHost, error) && Read(j, "pubCheckHost", s.pubCheckHost, error) &&
            Read(j, "devGatewayHost", s.devGatewayHost, error) &&
            Read(j, "relGatewayHost", s.relGatewayHost, error) && Read(j, "aesKey", s.aesKey, error) &&
            Read(j, "aesIv", s.aesIv, error) && Read(j, "lzmaOffset", s.lzmaOffset, error) &&
            Read(j, "lzmaMaxSize", s.lzmaMaxSize, error) && Read(j, "extraCaFile", s.extraCaFile, error);
  ok = ok && Read(j, "analyticsAppId", s.analyticsAppId, error) && Read(j, "analyticsUrl", s.analyticsUrl, error) &&
       Read(j, "realNameUrl", s.realNameUrl, error) && Read(j, "realNameTimeout", s.realNameTimeout, error) &&
       Read(j, "qqGroupHost", s.qqGroupHost, error) && Read(j, "nativeAdDelay", s.nativeAdDelay, error) &&
       Read(j, "nativeAdOutcome", s.nativeAdOutcome, error) && Read(j, "nativeLoginFails", s.nativeLoginFails, error);
  ok = ok && Read(j, "gzipMaxSize", s.gzipMaxSize, error);
  if (!ok) return false;
  if (s.lzmaOffset < 1 || s.lzmaOffset > 255) {
    error = "settings.json: \"lzmaOffset\" must be a whole number from 1 to 255";
    return false;
  }
  // These are the three AES key lengths. size() counts UTF-8 bytes, so a character outside ASCII
  // takes up more than one.
  if (s.aesKey.size() != 16 && s.aesKey.size() != 24 && s.aesKey.size() != 32) {
    error = "settings.json: \"aesKey\" must be 16, 24 or 32 bytes";
    return false;
  }
  if (s.aesIv.size() != 16) {
    error = "settings.json: \"aesIv\" must be 16 bytes";
    return false;
  }
  // Must stay after the last check, or a refused file would already be in force.
  Slot() = s;
  return true;
}

}  // namespace Game
