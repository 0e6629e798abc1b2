// Fuzz target for the script bundle's file map: any bytes either read as a map or raise the bundle
// error; a map that reads agrees with the JSON library's reading of the same text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string_view>

#include "host/script/script_bundle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Common::Utils::ScriptFiles files;
  try {
    files = Common::Utils::ParseScriptBundle(text);
  } catch (const Common::Utils::ScriptBundleError&) {
    return 0;
  }
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object()) {
    std::fprintf(stderr, "script_bundle_fuzz: read a map from text the JSON library refuses\n");
    std::abort();
  }
  for (const auto& [key, value] : files) {
    if (!j.contains(key) || j[key] != value) {
      std::fprintf(stderr, "script_bundle_fuzz: member %s reads differently\n", key.c_str());
      std::abort();
    }
  }
  if (files.size() != j.size()) std::abort();
  return 0;
}
