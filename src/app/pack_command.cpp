// `hearth pack SRC OUT [--previous OUT_OLD] [--quiet]`.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/command_registry.h"
#include "pack/packer.h"

namespace hearth::pack {
namespace {

// Printed with fputs exactly as it stands, line breaks included, so a percent sign needs no
// doubling.
constexpr const char* kHelp = R"(usage: hearth pack SRC OUT [--previous OUT_OLD] [--quiet]
Builds content from the content source tree SRC (content.json, Assets/, Resources/, settings.json and
the version file; see docs/content-source.md) into OUT:
  OUT/package/             the app package: aa/ (catalog.json, catalog.hash, settings.json, version.txt,
                           packaged bundles), Resources/, settings.json
  OUT/cdn/<platform>/      what is served under ASSETS_CDN_URL: catalog_N.json, .hash, .7z, online.txt
                           and every bundle of this version
OUT is replaced only when the whole build succeeds; the same SRC gives byte-identical output. OUT must lie
outside SRC and be absent, empty or an earlier output (it carries OUT/.hearth-pack); files are taken only
from inside SRC (a symbolic link leading out of it is an error).
  --previous OUT_OLD   keep name, hash and CRC of every bundle whose bytes did not change since OUT_OLD
  --quiet              no progress lines on standard error
)";

// Exit codes: 2 for a bad command line, found before Pack is called, 1 when Pack throws, 0
// otherwise.
int RunPack(int argc, char** argv) {
  PackOptions o;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (a == "--quiet") {
      o.quiet = true;
    } else if (a == "--previous") {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "hearth pack: --previous needs a folder\n");
        return 2;
      }
      // Stepping i here keeps the folder out of the positional words. If the option is repeated,
      // the last folder counts.
      o.previous = argv[++i];
    } else if (a.starts_with("--")) {
      std::fprintf(stderr, "hearth pack: unknown option %s\n'hearth pack --help' lists the options\n", a.c_str());
      return 2;
    } else {
      positional.push_back(a);
    }
  }
  // Counted after the loop, so options may stand before, between or after the two folders; a third
  // folder is refused rather than ignored.
  if (positional.size() != 2) {
    std::fprintf(stderr, "hearth pack: give SRC and OUT\n'hearth pack --help' says more\n");
    return 2;
  }
  o.source = positional[0];
  o.output = positional[1];
  try {
    // Pack reports its lines either way, and quiet only drops them here. Errors caught below are
    // printed even with --quiet.
    Pack(o, [&](const std::string& line) {
      if (!o.quiet) std::fprintf(stderr, "%s\n", line.c_str());
    });
  } catch (const std::exception& e) {
    std::fprintf(stderr, "hearth pack: %s\n", e.what());
    return 1;
  }
  return 0;
}

// Registration belongs to the sibling namespace hearth::app, hence the prefix. Being at namespace
// scope, the object is built during static initialisation, not by a call from RunPack.
app::Registration reg("pack", "build the app package and the content-server tree from a content source tree", RunPack);

}  // namespace
}  // namespace hearth::pack
