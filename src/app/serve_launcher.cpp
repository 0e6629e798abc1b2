// `hearth serve` in the game's own program: the server is a program of its own, `hearth-serve` beside
// this one, so that starting the game loads no HTTP-server library (and runs none of its set-up).
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/command_registry.h"

namespace hearth::app {
namespace {

int LaunchServe(int argc, char** argv) {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) {
    std::fprintf(stderr, "hearth serve: cannot find this program's folder: %s\n", ec.message().c_str());
    return 1;
  }
  const std::string server = (self.parent_path() / "hearth-serve").string();
  // The same command line, as the server program's own `serve` command.
  std::vector<char*> args{const_cast<char*>("hearth"), const_cast<char*>("serve")};
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);
  std::fflush(stdout);
  std::fflush(stderr);
  ::execv(server.c_str(), args.data());
  std::fprintf(stderr, "hearth serve: cannot start %s: %s\n", server.c_str(), std::strerror(errno));
  return 1;
}

const Registration kServe("serve", "run the development content and update-check server", LaunchServe);

}  // namespace
}  // namespace hearth::app
