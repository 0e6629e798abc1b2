#include "host/res/bundle_name.h"

namespace Common::Extend {

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  if (from.empty()) return text;
  size_t at = 0;
  while ((at = text.find(from, at)) != std::string::npos) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
  return text;
}

std::string BundleNameOf(const std::string& primaryKey, const std::string& hash) {
  // Without a hash the removal would take out every "_" of the name.
  if (hash.empty()) return primaryKey;
  return ReplaceAll(primaryKey, "_" + hash, "");
}

}  // namespace Common::Extend
