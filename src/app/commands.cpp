/*
 * Holds the table of subcommands and runs the one named by the first argument, returning its exit
 * code, or 2 when the name is absent or unknown.
 */
#include "app/commands.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "app/command_registry.h"

namespace hearth::app {

std::vector<Command>& Commands() {
  // Built on first use, so static Registrations in other files can add to it whatever order they
  // are initialised in.
  static std::vector<Command> commands;
  return commands;
}

namespace {

void PrintHelp() {
  std::puts("usage: hearth CMD [options] [args]\n\ncommands:");
  // Sorting a copy leaves the registration order untouched.
  auto list = Commands();
  std::sort(list.begin(), list.end(), [](const Command& a, const Command& b) { return a.name < b.name; });
  for (const auto& c : list) std::printf("  %-8s %s\n", c.name.c_str(), c.summary.c_str());
  std::puts("\n'hearth CMD --help' describes a command and its options.");
}

}  // namespace

int Main(int argc, char** argv) {
  if (argc < 2) {
    PrintHelp();
    return 2;
  }
  std::string_view name = argv[1];
  if (name == "--help" || name == "-h" || name == "help") {
    PrintHelp();
    return 0;
  }
  for (const auto& c : Commands()) {
    if (c.name == name) return c.run(argc - 1, argv + 1);
  }
  std::fprintf(stderr, "hearth: unknown command '%.*s'; 'hearth --help' lists the commands\n",
               static_cast<int>(name.size()), name.data());
  return 2;
}

}  // namespace hearth::app
