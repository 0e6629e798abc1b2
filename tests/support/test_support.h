#pragma once
// Small helpers shared by the tests: temporary folders, whole-file reads and writes, running commands.
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace hearth::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

std::string ReadFile(const std::filesystem::path& p);
void WriteFile(const std::filesystem::path& p, std::string_view bytes);

struct CommandResult {
  int exitCode = -1;
  std::string output;  // standard output and error together
};
// Runs a shell command line and captures what it printed.
CommandResult RunCommand(const std::string& command);

}  // namespace hearth::test
