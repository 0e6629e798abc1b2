#pragma once
// Subcommands of `hearth`: each registers itself from its own file with a static Registration.
#include <functional>
#include <string>
#include <vector>

namespace hearth::app {

struct Command {
  std::string name;
  std::string summary;  // one line for `hearth --help`
  std::function<int(int argc, char** argv)> run;  // argv[0] is the command name
};

std::vector<Command>& Commands();

struct Registration {
  Registration(std::string name, std::string summary, std::function<int(int, char**)> run) {
    Commands().push_back({std::move(name), std::move(summary), std::move(run)});
  }
};

}  // namespace hearth::app
