/*
 * Runs the file helper against real files in temporary folders and checks three things together:
 * the return value, what is left on disk and which error lines were logged. Failures are provoked
 * with means that also work for root, such as a file in a folder's place, entries under /proc and
 * a lowered file size limit. Log lines are compared by order and count, so the sequence of calls
 * inside a test matters. The wildcard matcher that selects files by name is tested here as well.
 */
#include "host/common/file_helper.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>

#include "support/log_capture.h"
#include "host/common/wildcard.h"
#include "support/test_support.h"

namespace {

using Common::Utils::Bytes;
using Common::Utils::FileHelper;
using hearth::test::LogCapture;
using hearth::test::ReadFile;
using hearth::test::TempDir;
using hearth::test::WriteFile;
namespace fs = std::filesystem;

bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// Returns the path of each file and folder below the root, relative to it. Stray temporary files
// show up here, which is how the tests notice leftovers.
std::vector<std::string> Listing(const fs::path& root) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root)) out.push_back(fs::relative(e.path(), root).string());
  // Directory iteration has no fixed order, so the names are sorted before they are compared with
  // a literal list.
  std::sort(out.begin(), out.end());
  return out;
}

// Limits the size of files this process may write, so that a write fails part way (even for root).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    // Going over the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets the
    // write return an error instead, so this comes before the limit is lowered.
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit lim = old_;
    // Only the soft limit changes. The hard limit stays, so the destructor can raise the soft one
    // again without privileges.
    lim.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lim);
  }
  ~FileSizeLimit() {
    // The limit goes back first and the handler second, so at no moment is the low limit in force
    // with the default signal action.
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit old_{};
  void (*old_handler_)(int) = nullptr;
};

TEST(FileHelper, ExistsAndUrlNames) {
  TempDir tmp;
  WriteFile(tmp.path() / "a.txt", "x");
  EXPECT_TRUE(FileHelper::FileExists((tmp.path() / "a.txt").string()));
  // The two checks exclude each other: a folder is not a file here, and a file is not a folder
  // below.
  EXPECT_FALSE(FileHelper::FileExists(tmp.str()));
  EXPECT_FALSE(FileHelper::FileExists(""));
  EXPECT_TRUE(FileHelper::DirExists(tmp.str()));
  EXPECT_FALSE(FileHelper::DirExists((tmp.path() / "a.txt").string()));

  // The result runs from the last slash, which is kept, up to the last dot. Here that leaves
  // "/catalog_1.0", because only ".hash" comes after the last dot.
  EXPECT_EQ(FileHelper::GetFileNameFromUrl("http://cdn.example/aa/catalog_1.0.hash"), "/catalog_1.0");
  EXPECT_EQ(FileHelper::GetFileNameFromUrl("http://cdn/x/file.tar.gz"), "/file.tar");
  EXPECT_EQ(FileHelper::GetFileNameFromUrl("http://cdn/x/noext"), std::nullopt);
  EXPECT_EQ(FileHelper::GetFileNameFromUrl("no-slash.txt"), std::nullopt);
  EXPECT_EQ(FileHelper::GetFileNameFromUrl("nothing"), std::nullopt);
  // The only dot is in the host name, before the last slash, so there is no extension to cut and
  // no name is returned.
  EXPECT_EQ(FileHelper::GetFileNameFromUrl("http://cdn.example/noext"), std::nullopt);
}

TEST(FileHelper, CheckFileDirCreatesParents) {
  TempDir tmp;
  EXPECT_FALSE(FileHelper::CheckFileDir(""));
  EXPECT_TRUE(FileHelper::CheckFileDir((tmp.path() / "a/b/c/file.bin").string()));
  EXPECT_TRUE(fs::is_directory(tmp.path() / "a/b/c"));
  // Only the parent folders are made; the file itself is left to the caller.
  EXPECT_FALSE(fs::exists(tmp.path() / "a/b/c/file.bin"));
  EXPECT_TRUE(FileHelper::CheckFileDir("relative-file-without-folder"));
}

TEST(FileHelper, WritesAndReadsRoundTrip) {
  TempDir tmp;
  LogCapture log;
  const std::string bin = (tmp.path() / "deep/er/data.bin").string();
  // Zero bytes and bytes above 0x7f show that nothing is treated as text or cut at a terminator.
  const Bytes bytes = {0, 1, 2, 0xff, 0x80, 0};
  ASSERT_TRUE(FileHelper::SafeWriteAllBytes(bin, bytes));
  EXPECT_EQ(FileHelper::SafeReadAllBytes(bin), bytes);
  // The first three bytes 00 01 02 give AAEC, the next three ff 80 00 give /4AA. Six bytes fill
  // two groups, so there is no padding.
  EXPECT_EQ(FileHelper::SafeReadAllBase64(bin), "AAEC/4AA");

  const std::string txt = (tmp.path() / "t/text.txt").string();
  ASSERT_TRUE(FileHelper::SafeWriteAllText(txt, "héllo\nworld"));
  EXPECT_EQ(ReadFile(txt), "héllo\nworld");
  EXPECT_EQ(FileHelper::SafeReadAllText(txt), "héllo\nworld");

  const std::string lines = (tmp.path() / "l/lines.txt").string();
  ASSERT_TRUE(FileHelper::SafeWriteAllLines(lines, {"one", "", "three"}));
  // Each line gets its own newline, the last one too. Reading back must not turn that final
  // newline into a fourth, empty line.
  EXPECT_EQ(ReadFile(lines), "one\n\nthree\n");
  EXPECT_EQ(FileHelper::SafeReadAllLines(lines), (std::vector<std::string>{"one", "", "three"}));

  // Line breaks of every kind; a BOM is dropped; ill-formed UTF-8 reads as U+FFFD.
  WriteFile(tmp.path() / "mixed.txt", "\xEF\xBB\xBF" "a\r\nb\rc\n\nd\xff");
  // "\r\n" counts as one break, while a lone "\r" and a lone "\n" are one each. The two newlines
  // after "c" therefore give one empty line.
  EXPECT_EQ(FileHelper::SafeReadAllLines((tmp.path() / "mixed.txt").string()),
            (std::vector<std::string>{"a", "b", "c", "", "d\xEF\xBF\xBD"}));
  EXPECT_EQ(FileHelper::SafeReadAllText((tmp.path() / "mixed.txt").string()), "a\r\nb\rc\n\nd\xEF\xBF\xBD");

  // Empty file and empty lists.
  ASSERT_TRUE(FileHelper::SafeWriteAllLines(lines, {}));
  // An empty file reads as an empty list, which differs from the nullopt of a missing file.
  EXPECT_EQ(FileHelper::SafeReadAllLines(lines), std::vector<std::string>{});
  ASSERT_TRUE(FileHelper::SafeWriteAllBytes(bin, Bytes{}));
  EXPECT_EQ(FileHelper::SafeReadAllBytes(bin), Bytes{});
  EXPECT_TRUE(log.Errors().empty());
  // No temporary file is left beside the targets.
  EXPECT_EQ(Listing(tmp.path() / "deep/er"), std::vector<std::string>{"data.bin"});
}

TEST(FileHelper, WritingReplacesReadOnlyFileAndKeepsItsMode) {
  TempDir tmp;
  const auto p = tmp.path() / "ro.txt";
  WriteFile(p, "old");
  // Mode 0440: the owner cannot write, and others have no access.
  fs::permissions(p, fs::perms::owner_read | fs::perms::group_read);
  ASSERT_TRUE(FileHelper::SafeWriteAllText(p.string(), "new"));
  EXPECT_EQ(ReadFile(p), "new");
  const auto perms = fs::status(p).permissions();
  // The replacement gains write permission for the owner, keeps the group's read bit and gives
  // others nothing they did not have before.
  EXPECT_NE(perms & fs::perms::owner_write, fs::perms::none);
  EXPECT_NE(perms & fs::perms::group_read, fs::perms::none);
  EXPECT_EQ(perms & fs::perms::others_read, fs::perms::none);
}

// Absence is an ordinary answer for readers: they return nullopt and log nothing at any level.
// Callers can probe for a file without filling the log.
TEST(FileHelper, MissingFilesReadAsNothingWithoutLogLines) {
  TempDir tmp;
  LogCapture log;
  const std::string missing = (tmp.path() / "missing.txt").string();
  EXPECT_EQ(FileHelper::SafeReadAllText(missing), std::nullopt);
  EXPECT_EQ(FileHelper::SafeReadAllLines(missing), std::nullopt);
  EXPECT_EQ(FileHelper::SafeReadAllBytes(missing), std::nullopt);
  EXPECT_EQ(FileHelper::SafeReadAllBase64(missing), std::nullopt);
  EXPECT_EQ(FileHelper::SafeReadAllText(""), std::nullopt);
  EXPECT_EQ(FileHelper::SafeReadAllText(tmp.str()), std::nullopt);  // a folder is no file
  EXPECT_TRUE(log.lines().empty());
}

TEST(FileHelper, ReadErrorsLogTheirLines) {
  LogCapture log;
  // Reading from address 0 of the process's own memory fails with an I/O error, even for root.
  const std::string bad = "/proc/self/mem";
  EXPECT_EQ(FileHelper::SafeReadAllBytes(bad), std::nullopt);
  EXPECT_EQ(FileHelper::SafeReadAllText(bad), std::nullopt);
  EXPECT_EQ(FileHelper::SafeReadAllLines(bad), std::nullopt);
  const auto errors = log.Errors();
  // One line per call, in call order. Each names the method that was called, not a shared reader
  // underneath.
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_TRUE(StartsWith(errors[0], "SafeReadAllBytes failed! path = /proc/self/mem with err = ")) << errors[0];
  EXPECT_TRUE(StartsWith(errors[1], "SafeReadAllText failed! path = /proc/self/mem with err = ")) << errors[1];
  EXPECT_TRUE(StartsWith(errors[2], "SafeReadAllLines failed! path = /proc/self/mem with err = ")) << errors[2];
  EXPECT_NE(errors[0].find("Input/output error"), std::string::npos) << errors[0];
}

TEST(FileHelper, WriteErrorsLogTheirLinesAndLeaveNothing) {
  TempDir tmp;
  LogCapture log;
  WriteFile(tmp.path() / "plain", "i am a file");
  // The path leads through "plain", which is a file, so the parent folders cannot be created.
  const std::string under = (tmp.path() / "plain/sub/out.txt").string();
  EXPECT_FALSE(FileHelper::SafeWriteAllText(under, "x"));
  EXPECT_FALSE(FileHelper::SafeWriteAllBytes(under, Bytes{1}));
  EXPECT_FALSE(FileHelper::SafeWriteAllLines(under, {"x"}));
  EXPECT_FALSE(FileHelper::SafeWriteAllText("", "x"));
  // A folder in the target's place: the rename fails, the folder stays, no temporary file remains.
  fs::create_directories(tmp.path() / "folder");
  EXPECT_FALSE(FileHelper::SafeWriteAllText((tmp.path() / "folder").string(), "x"));
  EXPECT_TRUE(fs::is_directory(tmp.path() / "folder"));
  // The listing would also show a temporary file left beside the failed target.
  EXPECT_EQ(Listing(tmp.path()), (std::vector<std::string>{"folder", "plain"}));

  const auto errors = log.Errors();
  ASSERT_EQ(errors.size(), 5u);
  EXPECT_TRUE(StartsWith(errors[0], "SafeWriteAllText failed! path = " + under + " with err = ")) << errors[0];
  EXPECT_TRUE(StartsWith(errors[1], "SafeWriteAllBytes failed! path = " + under + " with err = ")) << errors[1];
  EXPECT_TRUE(StartsWith(errors[2], "SafeWriteAllLines failed! path = " + under + " with err = ")) << errors[2];
  // With an empty path nothing stands between "path = " and " with", hence the two spaces. Writers
  // do log an empty path, unlike the readers.
  EXPECT_EQ(errors[3], "SafeWriteAllText failed! path =  with err = the path is empty");
  EXPECT_TRUE(StartsWith(errors[4], "SafeWriteAllText failed! path = " + (tmp.path() / "folder").string())) << errors[4];
}

TEST(FileHelper, AWriteThatFailsPartWayKeepsTheOldFileWhole) {
  TempDir tmp;
  const auto p = tmp.path() / "index.txt";
  WriteFile(p, "old content");
  LogCapture log;
  // 64 KiB against a limit of 4096 bytes: the write starts well and fails after the first part.
  const std::string big(64 * 1024, 'n');
  {
    // The limit lives only inside these braces, so it is lifted before the checks that follow.
    FileSizeLimit limit(4096);
    EXPECT_FALSE(FileHelper::SafeWriteAllText(p.string(), big));
    EXPECT_FALSE(FileHelper::SafeWriteAllBytes((tmp.path() / "new.bin").string(),
                                               Bytes(big.begin(), big.end())));
  }
  // The old content survives because the failed write never touched the target itself.
  EXPECT_EQ(ReadFile(p), "old content");
  EXPECT_FALSE(fs::exists(tmp.path() / "new.bin"));
  EXPECT_EQ(Listing(tmp.path()), std::vector<std::string>{"index.txt"});
  const auto errors = log.Errors();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_TRUE(StartsWith(errors[0], "SafeWriteAllText failed! path = " + p.string() + " with err = ")) << errors[0];
  // This is the system's text for EFBIG, the error a write gives past the size limit.
  EXPECT_NE(errors[0].find("File too large"), std::string::npos) << errors[0];
}

TEST(FileHelper, ClearAndDeleteFolders) {
  TempDir tmp;
  LogCapture log;
  const auto root = tmp.path() / "cache";
  WriteFile(root / "a.txt", "a");
  WriteFile(root / "sub/b.txt", "b");
  WriteFile(root / "sub/deeper/c.txt", "c");
  // Removing a file needs write permission on its folder, not on the file, so a read-only file
  // must not stop the clearing.
  fs::permissions(root / "sub/b.txt", fs::perms::owner_read);
  // An empty path is refused without a log line, as the check for no errors further down confirms.
  EXPECT_FALSE(FileHelper::SafeClearDir(""));
  EXPECT_TRUE(FileHelper::SafeClearDir(root.string()));
  EXPECT_TRUE(fs::is_directory(root));
  EXPECT_TRUE(fs::is_empty(root));
  // Clearing a folder that does not exist creates it along with its parents, so after success an
  // empty folder is always there.
  EXPECT_TRUE(FileHelper::SafeClearDir((tmp.path() / "new/folder").string()));
  EXPECT_TRUE(fs::is_directory(tmp.path() / "new/folder"));

  WriteFile(root / "sub/x.txt", "x");
  EXPECT_FALSE(FileHelper::SafeDeleteDir(""));
  EXPECT_TRUE(FileHelper::SafeDeleteDir(root.string()));
  EXPECT_FALSE(fs::exists(root));
  EXPECT_TRUE(FileHelper::SafeDeleteDir(root.string()));  // nothing there: still true
  EXPECT_TRUE(log.Errors().empty());

  // A file where the folder should be: the clear fails with its line.
  WriteFile(tmp.path() / "file", "f");
  EXPECT_FALSE(FileHelper::SafeClearDir((tmp.path() / "file").string()));
  const auto errors = log.Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(StartsWith(errors[0], "SafeClearDir failed! path = " + (tmp.path() / "file").string() + " with err = "))
      << errors[0];
}

TEST(FileHelper, DeleteDirDoesNotFollowLinkedFolders) {
  TempDir tmp;
  WriteFile(tmp.path() / "keep/precious.txt", "p");
  WriteFile(tmp.path() / "doomed/a.txt", "a");
  // A link inside the doomed folder points at a folder outside it. The link must go, while the
  // folder it points to keeps its file.
  fs::create_directory_symlink(tmp.path() / "keep", tmp.path() / "doomed/link");
  EXPECT_TRUE(FileHelper::SafeDeleteDir((tmp.path() / "doomed").string()));
  EXPECT_FALSE(fs::exists(tmp.path() / "doomed"));
  EXPECT_EQ(ReadFile(tmp.path() / "keep/precious.txt"), "p");
}

TEST(FileHelper, DeleteFilesMatchesPatternsInSubfolders) {
  TempDir tmp;
  const auto root = tmp.path() / "c";
  WriteFile(root / "a.hash", "1");
  WriteFile(root / "a.hashx", "1");
  WriteFile(root / "b.json", "1");
  WriteFile(root / "s/t/deep.hash", "1");
  WriteFile(root / "s/keep.txt", "1");
  EXPECT_FALSE(FileHelper::SafeDeleteFiles("", "*.hash"));
  EXPECT_FALSE(FileHelper::SafeDeleteFiles((tmp.path() / "missing").string(), "*.hash"));
  EXPECT_TRUE(FileHelper::SafeDeleteFiles(root.string(), "*.hash"));
  // "a.hashx" stays because a pattern must cover the whole name. The folder "s/t" stays although
  // its only file was deleted: only files are removed.
  EXPECT_EQ(Listing(root), (std::vector<std::string>{"a.hashx", "b.json", "s", "s/keep.txt", "s/t"}));
}

TEST(FileHelper, TenQuestionMarksMatchOnlyTenCharacterNames) {
  TempDir tmp;
  const auto root = tmp.path() / "c";
  WriteFile(root / "0123456789.json", "1");     // ten
  WriteFile(root / "012345678.json", "1");      // nine
  WriteFile(root / "0123456789a.json", "1");    // eleven
  WriteFile(root / "sub/abcdefghij.json", "1");  // ten, in a subfolder
  WriteFile(root / "一二三四五六七八九十.json", "1");  // ten characters, thirty bytes
  EXPECT_TRUE(FileHelper::SafeDeleteFiles(root.string(), "??????????.json"));
  // The name of ten Chinese characters is gone as well, so a question mark stands for a character
  // and not for a byte. "sub" is left empty.
  EXPECT_EQ(Listing(root), (std::vector<std::string>{"012345678.json", "0123456789a.json", "sub"}));
}

TEST(Wildcard, Patterns) {
  using Common::Utils::WildcardMatch;
  EXPECT_TRUE(WildcardMatch("*", ""));
  EXPECT_TRUE(WildcardMatch("*", "anything"));
  EXPECT_TRUE(WildcardMatch("*.*", "a.b"));
  // The dot in a pattern is a plain character, so "*.*" does not match a name without one.
  EXPECT_FALSE(WildcardMatch("*.*", "ab"));
  // The stars take "XX" and "YY". The next check fails because nothing is left for the final "c".
  EXPECT_TRUE(WildcardMatch("a*b*c", "aXXbYYc"));
  EXPECT_FALSE(WildcardMatch("a*b*c", "aXXbYY"));
  EXPECT_TRUE(WildcardMatch("*.hash", ".hash"));
  EXPECT_FALSE(WildcardMatch("*.hash", "x.hash.bak"));
  // "é" is two bytes in UTF-8 but one character, so one question mark fits and two do not.
  EXPECT_TRUE(WildcardMatch("?", "é"));
  EXPECT_FALSE(WildcardMatch("??", "é"));
  EXPECT_FALSE(WildcardMatch("A.TXT", "a.txt"));
  // Neighbouring stars act like one, and a star may match nothing.
  EXPECT_TRUE(WildcardMatch("**a**", "bab"));
  // A pathological pattern stays fast.
  EXPECT_FALSE(WildcardMatch("*a*a*a*a*a*a*a*a*b", std::string(5000, 'a')));
}

TEST(FileHelper, DeleteRenameCopyFiles) {
  TempDir tmp;
  LogCapture log;
  const auto a = tmp.path() / "a.txt";
  WriteFile(a, "A");
  EXPECT_FALSE(FileHelper::SafeDeleteFile(""));
  // Deleting what is not there succeeds, since the wanted state already holds.
  EXPECT_TRUE(FileHelper::SafeDeleteFile((tmp.path() / "none").string()));
  fs::permissions(a, fs::perms::owner_read);
  EXPECT_TRUE(FileHelper::SafeDeleteFile(a.string()));
  EXPECT_FALSE(fs::exists(a));

  WriteFile(a, "A");
  WriteFile(tmp.path() / "b.txt", "B");
  EXPECT_FALSE(FileHelper::SafeRenameFile("", "x"));
  // Renaming a missing source also returns true, and the existing destination must be left as it
  // was. A true result therefore does not prove that a file was moved.
  EXPECT_TRUE(FileHelper::SafeRenameFile((tmp.path() / "none").string(), (tmp.path() / "b.txt").string()));
  EXPECT_EQ(ReadFile(tmp.path() / "b.txt"), "B");
  EXPECT_TRUE(FileHelper::SafeRenameFile(a.string(), (tmp.path() / "b.txt").string()));
  EXPECT_FALSE(fs::exists(a));
  EXPECT_EQ(ReadFile(tmp.path() / "b.txt"), "A");

  EXPECT_FALSE(FileHelper::SafeCopyFile("", "x"));
  // Copying differs from renaming here: a missing source gives false, though still without an
  // error line.
  EXPECT_FALSE(FileHelper::SafeCopyFile((tmp.path() / "none").string(), (tmp.path() / "x").string()));
  WriteFile(tmp.path() / "to/c.txt", "old");
  // The destination exists and is read-only, and the copy must replace it all the same.
  fs::permissions(tmp.path() / "to/c.txt", fs::perms::owner_read);
  EXPECT_TRUE(FileHelper::SafeCopyFile((tmp.path() / "b.txt").string(), (tmp.path() / "to/c.txt").string()));
  EXPECT_EQ(ReadFile(tmp.path() / "to/c.txt"), "A");
  EXPECT_TRUE(FileHelper::SafeCopyFile((tmp.path() / "b.txt").string(), (tmp.path() / "new/dir/d.txt").string()));
  EXPECT_EQ(ReadFile(tmp.path() / "new/dir/d.txt"), "A");
  EXPECT_TRUE(log.Errors().empty());

  // Errors: a destination folder that cannot exist.
  const std::string src = (tmp.path() / "b.txt").string();
  // "b.txt" is a file, so no folder can be created below it.
  const std::string badDest = (tmp.path() / "b.txt/under/x.txt").string();
  EXPECT_FALSE(FileHelper::SafeCopyFile(src, badDest));
  EXPECT_FALSE(FileHelper::SafeRenameFile(src, badDest));
  // Entries under /proc cannot be deleted, not even by root, which makes this failure dependable.
  EXPECT_FALSE(FileHelper::SafeDeleteFile("/proc/self/status"));
  const auto errors = log.Errors();
  ASSERT_EQ(errors.size(), 3u);
  // The wording differs by method: the copy names both paths and ends in "with err = ", while
  // rename and delete use "with err: ". The spelling "formFile" is part of the expected text.
  EXPECT_TRUE(StartsWith(errors[0], "SafeCopyFile failed! formFile = " + src + ", toFile = " + badDest + ", with err = "))
      << errors[0];
  EXPECT_TRUE(StartsWith(errors[1], "SafeRenameFile failed! path = " + src + " with err: ")) << errors[1];
  EXPECT_TRUE(StartsWith(errors[2], "SafeDeleteFile failed! path = /proc/self/status with err: ")) << errors[2];
  EXPECT_EQ(ReadFile(src), "A");
}

TEST(FileHelper, CopyDirKeepsRelativePaths) {
  TempDir tmp;
  const auto from = tmp.path() / "from";
  WriteFile(from / "a.bundle", "a");
  WriteFile(from / "x/b.bundle", "b");
  WriteFile(from / "x/skip.txt", "s");
  EXPECT_FALSE(FileHelper::SafeCopyDir("", (tmp.path() / "to").string(), "*"));
  EXPECT_FALSE(FileHelper::SafeCopyDir((tmp.path() / "none").string(), (tmp.path() / "to").string(), "*"));
  EXPECT_TRUE(FileHelper::SafeCopyDir(from.string(), (tmp.path() / "to").string(), "*.bundle"));
  // The pattern filters files only by name, at any depth; the folder "x" appears because a
  // matching file lies in it.
  EXPECT_EQ(Listing(tmp.path() / "to"), (std::vector<std::string>{"a.bundle", "x", "x/b.bundle"}));
  // With a trailing slash on the source the joint still gets its "/".
  EXPECT_TRUE(FileHelper::SafeCopyDir(from.string() + "/", (tmp.path() / "to2").string(), "*"));
  EXPECT_EQ(Listing(tmp.path() / "to2"), (std::vector<std::string>{"a.bundle", "x", "x/b.bundle", "x/skip.txt"}));
}

TEST(FileHelper, CountsFilesAndLogsListingErrors) {
  TempDir tmp;
  WriteFile(tmp.path() / "a", "1");
  WriteFile(tmp.path() / "s/b", "1");
  WriteFile(tmp.path() / "s/t/c", "1");
  fs::create_directories(tmp.path() / "empty");
  LogCapture log;
  // Only files count: a, s/b and s/t/c make 3, while the folders, the empty one included, add
  // nothing.
  EXPECT_EQ(FileHelper::GetFilesCount(tmp.str()), 3);
  EXPECT_TRUE(log.Errors().empty());
  // A missing folder gives 0 like an empty one, so only the error line tells the two apart.
  EXPECT_EQ(FileHelper::GetFilesCount((tmp.path() / "missing").string()), 0);
  const auto errors = log.Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].find("failed!"), std::string::npos);  // the message alone
  EXPECT_NE(errors[0].find("No such file or directory"), std::string::npos) << errors[0];
}

}  // namespace
