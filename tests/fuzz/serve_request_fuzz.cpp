// hearth serve's request handling: path resolution never leaves the served folder, and the query's
// "data" parameter decodes from any target.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "serve/query_parameter.h"
#include "serve/served_file.h"

namespace fs = std::filesystem;

// Hands one input to both request helpers: as a target to take the "data" parameter from, and as a
// path to look up below a small folder tree made once per process. A file reported as found must
// still lie below the root after its symbolic links are resolved.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fs::path root = [] {
    auto base = fs::temp_directory_path() / ("hearth-serve-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(base / "root" / "Android");
    std::ofstream(base / "root" / "online.txt") << "return {}\n";
    std::ofstream(base / "root" / "Android" / "catalog_1.hash") << "0123";
    std::ofstream(base / "secret.txt") << "secret";
    std::error_code ec;
    // The link lies inside the root but leads to a file beside it, so a lookup that followed it
    // would trip the check below.
    fs::create_symlink(base / "secret.txt", base / "root" / "link.txt", ec);
    return fs::canonical(base / "root");
  }();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)hearth::serve::DataParameter(text);

  hearth::serve::ServedFile file;
  if (hearth::serve::FindServedFile(root, text, file) == hearth::serve::Lookup::Found) {
    std::error_code ec;
    const fs::path found = fs::canonical(file.path, ec);
    // Without the slash, a sibling folder named "root2" would match the prefix as well.
    const std::string inside = root.string() + "/";
    if (ec || found.string().compare(0, inside.size(), inside) != 0) std::abort();
  }
  return 0;
}
