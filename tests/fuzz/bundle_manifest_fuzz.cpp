// Fuzz target: the direct bundles' manifest. Bad input ends in nothing and a reason; for a manifest that
// reads, every bundle's full dependency list ends (cycles and unlisted bundles become errors), holds each
// bundle once, never the bundle itself, and only listed bundles.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "host/res/bundle_manifest.h"

namespace {
void Check(bool ok) {
  if (!ok) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto m = Common::Utils::BundleManifest::Parse(text, error);
  if (!m) {
    Check(!error.empty());
    return 0;
  }
  size_t queried = 0;
  for (auto& name : m->GetAllAssetBundles()) {
    if (++queried > 200) break;
    std::string why;
    auto all = m->GetAllDependencies(name, why);
    if (!why.empty()) {
      Check(all.empty());
      continue;
    }
    std::set<std::string> seen;
    for (auto& d : all) {
      Check(d != name && m->Has(d) && seen.insert(d).second);
    }
  }
  std::string why;
  Check(m->GetAllDependencies("not-listed-anywhere.pkg\x01", why).empty());
  return 0;
}
