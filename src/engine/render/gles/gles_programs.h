#pragma once
// The built-in shader programs (GLSL ES 3.00) by the names materials give them.
#include <string>
#include <vector>

namespace engine::gles {

struct ProgramSource {
  std::string name;
  std::string vertex, fragment;
  std::vector<std::string> aliases;  // other names materials use for the same program
};

// Every built-in program; the first is the default every unknown or broken one falls back to.
const std::vector<ProgramSource>& BuiltinPrograms();
// Drawn when even the default program fails to build: flat magenta.
const ProgramSource& MagentaProgram();
// The vertex stage every built-in program shares (target pixels in, the extra channels passed on).
const std::string& StandardVertexSource();

}  // namespace engine::gles
