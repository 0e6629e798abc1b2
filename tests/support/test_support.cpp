/*
 * Gives tests throwaway folders, whole-file reads and writes, and shell commands whose output
 * passes through a file in such a folder.
 */
#include "support/test_support.h"

#include <cstdlib>
#include <random>

namespace hearth::test {

TempDir::TempDir() {
  std::random_device rd;
  auto base = std::filesystem::temp_directory_path();
  for (;;) {
    path_ = base / ("hearth-test-" + std::to_string(rd()));
    std::error_code ec;
    // create_directory returns false when the folder already exists, so another name is drawn and
    // an existing folder is never adopted.
    if (std::filesystem::create_directory(path_, ec)) break;
  }
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const std::filesystem::path& p, std::string_view bytes) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

CommandResult RunCommand(const std::string& command) {
  CommandResult r;
  TempDir tmp;
  auto outFile = tmp.path() / "out";
  std::string full = command + " > '" + outFile.string() + "' 2>&1";
  int status = std::system(full.c_str());
  // system() returns a wait status, not the exit code: exit 3 arrives as 768 and is unpacked to 3;
  // a shell ended by a signal gives -1.
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.output = ReadFile(outFile);
  return r;
}

}  // namespace hearth::test
