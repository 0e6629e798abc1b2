#include "app/commands.h"

#include <cstdio>
#include <cstring>
#include <string_view>

namespace hearth::app {

int Main(int argc, char** argv) {
  if (argc < 2 || std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h") {
    std::puts("usage: hearth CMD [options]\n");
    return argc < 2 ? 2 : 0;
  }
  std::fprintf(stderr, "hearth: unknown command '%s'; see 'hearth --help'\n", argv[1]);
  return 2;
}

}  // namespace hearth::app
