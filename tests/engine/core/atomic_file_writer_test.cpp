// The atomic writer: whole or not at all, and the temporaries of writers that died are cleaned up.
#include "engine/core/atomic_file_writer.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/core/atomic_file.h"
#include "support/file_size_limit.h"
#include "support/test_support.h"

namespace {

using hearth::test::ReadFile;
using hearth::test::TempDir;
using hearth::test::WriteFile;

// A pid that belonged to a process which has ended.
pid_t DeadPid() {
  // The child leaves through _exit, so it runs none of the exit handlers and flushes none of the
  // buffers it shares by copy with the test process.
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  // The pid is returned only after waitpid has reaped the child; until then it would remain as a
  // zombie and its pid would still count as existing.
  return child;
}

size_t FilesIn(const std::filesystem::path& dir) {
  size_t n = 0;
  // Names that begin with a dot are listed too, so a leftover temporary would be counted.
  for (const auto& e : std::filesystem::directory_iterator(dir)) n += e.is_regular_file() ? 1 : 0;
  return n;
}

TEST(AtomicFileWriter, AFailedWriteKeepsTheOldFileAndIsReported) {
  TempDir dir;
  const std::string target = (dir.path() / "save.txt").string();
  WriteFile(target, "old content");
  std::string error;
  {
    // 100000 bytes against a limit of 4096 make the write fail partway. The inner scope ends the
    // limit before the second write, which must succeed.
    hearth::test::FileSizeLimit limit(4096);
    EXPECT_FALSE(engine::WriteFileAtomically(target, std::string(100000, 'n'), error));
  }
  EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
  EXPECT_EQ(ReadFile(target), "old content");
  EXPECT_EQ(FilesIn(dir.path()), 1u) << "no temporary left behind";
  EXPECT_TRUE(engine::WriteFileAtomically(target, "new", error));
  EXPECT_EQ(ReadFile(target), "new");
}

TEST(AtomicFileWriter, TemporariesOfDeadWritersAreRemovedWhenTheFolderIsWritten) {
  TempDir dir;
  const pid_t dead = DeadPid();
  const auto folder = dir.path();
  // A temporary is named with a dot, the target's name, ".tmp-", the writer's pid and a number.
  // The four names differ in pid or target, the two things that decide what is removed.
  const std::string stale = "." "CustomCached.txt.tmp-" + std::to_string(dead) + "-12345";
  // The parent process stands for a running writer that is not this process.
  const std::string live = "." "CustomCached.txt.tmp-" + std::to_string(::getppid()) + "-1";
  const std::string ours = "." "CustomCached.txt.tmp-" + std::to_string(::getpid()) + "-7";
  const std::string other = "." "other.txt.tmp-" + std::to_string(dead) + "-1";
  for (const auto& name : {stale, live, ours, other, std::string("CustomCached.txt.tmp-1-1")})
    WriteFile(folder / name, std::string(1000, 'x'));
  std::string error;
  EXPECT_TRUE(engine::WriteFileAtomically((folder / "CustomCached.txt").string(), "{}", error)) << error;
  EXPECT_FALSE(std::filesystem::exists(folder / stale)) << "left by a writer that is gone";
  EXPECT_TRUE(std::filesystem::exists(folder / live)) << "a running writer's file stays";
  EXPECT_TRUE(std::filesystem::exists(folder / ours)) << "this process's own writers clean up after themselves";
  EXPECT_TRUE(std::filesystem::exists(folder / other)) << "another target's temporaries are not ours to judge here";
  EXPECT_TRUE(std::filesystem::exists(folder / "CustomCached.txt.tmp-1-1")) << "not a temporary's name";
  // With other.txt as the target, its dead writer's file, spared above, is now the single one
  // removed.
  EXPECT_EQ(engine::RemoveStaleTemporaries((folder / "other.txt").string()), 1);
}

}  // namespace
