#pragma once
// Reads a whole file for a parser, saying why it could not: a folder, no permission, an I/O error.
#include <filesystem>
#include <string>

namespace engine {

// False with a message naming the file and the cause; `out` is left empty then.
bool ReadWholeFile(const std::filesystem::path& path, std::string& out, std::string& error);

}  // namespace engine
