// Fuzz target: a content source tree's content.json, then its glob patterns against keys the input
// names. Bad input must end in false with a message; accepted input must hold what the checks promise,
// and matching must end (pathological stars included) with answers that agree with each other.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "pack/manifest.h"

namespace {

// Pattern x key steps spent on one input at most, so huge inputs stay quick without losing small ones.
constexpr size_t kMatchBudget = 5'000'000;

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  hearth::pack::Manifest m;
  std::string error;
  if (!hearth::pack::ParseManifest(text, m, error)) {
    Check(!error.empty());
    return 0;
  }
  Check(error.empty() && !m.bundles.empty() && m.platform.find('/') == std::string::npos);
  std::set<std::string> names;
  std::vector<std::string> patterns;
  for (auto& b : m.bundles) {
    Check(b.name.ends_with(".bundle") && b.name.find('/') == std::string::npos && names.insert(b.name).second);
    Check(!b.assets.empty());
    for (auto& p : b.assets) {
      Check(p.starts_with("Assets/"));
      if (patterns.size() < 64) patterns.push_back(p);
    }
  }

  // Keys: a few of a real tree's shape, long runs that make backtracking matchers stall, and every
  // pattern read as a key.
  std::vector<std::string> keys = {"Assets/Res/UI/Icons/cat.png", "Assets/" + std::string(200, 'a'), "Assets/"};
  std::string deep = "Assets";
  for (int i = 0; i < 40; ++i) deep += "/a";
  keys.push_back(deep);
  keys.insert(keys.end(), patterns.begin(), patterns.end());
  size_t spent = 0;
  for (auto& p : patterns) {
    // Each element of a pattern can stand for its own text, so a pattern matches itself.
    spent += (p.size() + 1) * (p.size() + 1);
    if (spent > kMatchBudget) break;
    Check(hearth::pack::GlobMatch(p, p));
    for (auto& k : keys) {
      spent += (p.size() + 3) * (k.size() + 1);
      if (spent > kMatchBudget) break;
      const bool match = hearth::pack::GlobMatch(p, k);
      // A trailing "**" may stand for nothing: it can only add matches.
      if (match) Check(hearth::pack::GlobMatch(p + "**", k));
      if (p.find_first_of("*?") == std::string::npos) Check(match == (p == k));
      (void)hearth::pack::AssetTypeOfFile(k);
    }
  }
  return 0;
}
