#pragma once
// The built-in shader programs (GLSL ES 3.00) by the names materials give them.
#include <string>
#include <vector>

namespace engine::gles {

struct ProgramSource {
  std::string name;
  std::string vertex, fragment;
};

// Every built-in program; the first is the default every unknown or broken one falls back to.
const std::vector<ProgramSource>& BuiltinPrograms();
// Drawn when even the default program fails to build: flat magenta.
const ProgramSource& MagentaProgram();

}  // namespace engine::gles
