#pragma once
// `hearth pack SRC OUT`: builds the app package and the content-server tree from a content source tree.
#include <functional>
#include <string>

namespace hearth::pack {

struct PackOptions {
  std::string source;
  std::string output;
  std::string previous;  // an earlier OUT: unchanged bundles keep its name, hash and CRC
  bool quiet = false;
};

// Throws std::runtime_error with a message that says what to fix. OUT is replaced only when the whole
// build succeeded.
void Pack(const PackOptions& options, const std::function<void(const std::string&)>& progress);

}  // namespace hearth::pack
