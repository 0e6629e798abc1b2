/*
 * Reads, writes, copies, moves and deletes files and folders, reporting failure as a return value.
 * The helpers in the unnamed namespace throw; the Safe functions around them catch, log the path
 * and message, and return false or no value. DeleteDirectory is the exception and throws to its
 * caller. Writes go through PrepareTarget and the atomic writer, reads through ReadWhole, and
 * deletions through RemoveFile. No state is kept between calls.
 */
#include "host/common/file_helper.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "engine/core/log.h"
#include "engine/core/atomic_file_writer.h"
#include "host/common/base64.h"
#include "host/common/utf8.h"
#include "host/common/wildcard.h"

namespace Common::Utils {
namespace fs = std::filesystem;
using engine::Log;

namespace {

// A file in the runtime's sense: something that exists and is not a folder.
bool IsFile(const std::string& path) {
  // status follows links, so a link to a file counts as a file, while a link whose target is gone
  // does not.
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  return !ec && fs::exists(st) && !fs::is_directory(st);
}

// Clearing the attributes: the owner may write the file again. Only tried where the bit is missing; a file
// whose mode cannot be changed (another owner) is still read, replaced or deleted where the system allows.
void ClearAttributes(const fs::path& path) {
  std::error_code ec;
  // symlink_status shows the link itself, so that links can be left alone; permissions() would
  // follow one and change the mode of its target.
  const fs::file_status st = fs::symlink_status(path, ec);
  if (ec || fs::is_symlink(st) || !fs::exists(st)) return;
  if ((st.permissions() & fs::perms::owner_write) == fs::perms::none) {
    fs::permissions(path, fs::perms::owner_write, fs::perm_options::add, ec);
  }
}

// Reads errno at the throw, so it has to come directly after the failing call, before another one
// overwrites it.
[[noreturn]] void ThrowErrno(const std::string& what) { throw std::system_error(errno, std::generic_category(), what); }

Bytes ReadWhole(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) ThrowErrno("cannot open " + path);
  // Closes the descriptor on every way out, including the throws below and a failed allocation.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st;
  if (::fstat(fd, &st) != 0) ThrowErrno("cannot read " + path);
  Bytes out;
  size_t used = 0;
  // The spare byte lets the end be found without growing: a 10-byte file gets 11 bytes, the first
  // read fills 10 and the second returns 0. Anything that states no size starts at 4096.
  out.resize(S_ISREG(st.st_mode) && st.st_size > 0 ? static_cast<size_t>(st.st_size) + 1 : 4096);
  for (;;) {
    // The buffer must have room before each read, since a read of zero bytes returns 0 and would
    // pass for the end of the file.
    if (used == out.size()) out.resize(out.size() * 2);
    const ssize_t n = ::read(fd, out.data() + used, out.size() - used);
    if (n < 0) {
      // A signal interrupted the read before it delivered anything, so it is simply tried again.
      if (errno == EINTR) continue;
      ThrowErrno("cannot read " + path);
    }
    if (n == 0) break;
    used += static_cast<size_t>(n);
  }
  out.resize(used);
  return out;
}

std::string BytesAsText(const Bytes& bytes) {
  std::string_view v(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // A UTF-8 byte order mark is dropped, so it does not end up in the first line or the text.
  if (v.size() >= 3 && v.substr(0, 3) == "\xEF\xBB\xBF") v.remove_prefix(3);
  return Utf8::Decode(v);
}

void PrepareTarget(const std::string& outFile) {
  if (outFile.empty()) throw std::invalid_argument("the path is empty");
  const fs::path parent = fs::path(outFile).parent_path();
  // A bare file name has no parent and needs no folder. Folders that already exist are no error
  // here.
  if (!parent.empty()) fs::create_directories(parent);
  ClearAttributes(outFile);
}

// The folder has to exist before the writer is opened, and only Commit puts the new content in
// place of the old.
void WriteAtomically(const std::string& outFile, const void* data, size_t size) {
  PrepareTarget(outFile);
  engine::AtomicFileWriter writer(outFile);
  writer.Write(data, size);
  writer.Commit();
}

void RemoveFile(const fs::path& path) {
  ClearAttributes(path);
  fs::remove(path);
}

// Every file below the folder (not following linked folders) whose base name matches the pattern.
std::vector<fs::path> MatchingFiles(const std::string& folder, std::string_view pattern) {
  // The whole list is gathered before the caller deletes or copies anything, so those changes
  // cannot disturb the walk.
  std::vector<fs::path> files;
  for (fs::recursive_directory_iterator it(folder), end; it != end; ++it) {
    // is_directory follows links, so a link to a folder is skipped here and not returned as a
    // file.
    if (it->is_directory()) continue;
    if (WildcardMatch(pattern, it->path().filename().string())) files.push_back(it->path());
  }
  return files;
}

}  // namespace

bool FileHelper::FileExists(const std::string& path) { return !path.empty() && IsFile(path); }

bool FileHelper::DirExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_directory(path, ec);
}

std::optional<std::string> FileHelper::GetFileNameFromUrl(std::string_view url) {
  const size_t slash = url.rfind('/');
  const size_t dot = url.rfind('.');
  if (slash == std::string_view::npos || dot == std::string_view::npos || dot < slash) return std::nullopt;
  return std::string(url.substr(slash, dot - slash));
}

bool FileHelper::CheckFileDir(const std::string& filePath) {
  if (filePath.empty()) return false;
  const fs::path parent = fs::path(filePath).parent_path();
  // A bare file name lies in the current folder, so there is nothing to create.
  if (parent.empty()) return true;
  std::error_code ec;
  if (fs::is_directory(parent, ec)) return true;
  fs::create_directories(parent, ec);
  return !ec;
}

bool FileHelper::SafeWriteAllBytes(const std::string& outFile, std::span<const uint8_t> outBytes) {
  try {
    WriteAtomically(outFile, outBytes.data(), outBytes.size());
    return true;
  } catch (const std::exception& e) {
    Log::ErrorFormat("SafeWriteAllBytes failed! path = {0} with err = {1}", outFile, e.what());
    return false;
  }
}

bool FileHelper::SafeWriteAllLines(const std::string& outFile, const std::vector<std::string>& outLines) {
  try {
    std::string text;
    size_t total = 0;
    // Every line gets a line feed, the last one too, and an empty list writes an empty file.
    // SafeReadAllLines gives the same list back if no line contains a line break itself.
    for (const auto& line : outLines) total += line.size() + 1;
    text.reserve(total);
    for (const auto& line : outLines) {
      text += line;
      text += '\n';
    }
    WriteAtomically(outFile, text.data(), text.size());
    return true;
  } catch (const std::exception& e) {
    Log::ErrorFormat("SafeWriteAllLines failed! path = {0} with err = {1}", outFile, e.what());
    return false;
  }
}

bool FileHelper::SafeWriteAllText(const std::string& outFile, std::string_view text) {
  try {
    WriteAtomically(outFile, text.data(), text.size());
    return true;
  } catch (const std::exception& e) {
    // The temporary file is already gone and the target was never touched, so there is nothing partial
    // to delete.
    Log::ErrorFormat("SafeWriteAllText failed! path = {0} with err = {1}", outFile, e.what());
    return false;
  }
}

std::optional<Bytes> FileHelper::SafeReadAllBytes(const std::string& inFile) {
  try {
    // A missing file gives no value without a log entry; only a failure while reading is logged.
    if (inFile.empty() || !IsFile(inFile)) return std::nullopt;
    ClearAttributes(inFile);
    return ReadWhole(inFile);
  } catch (const std::exception& e) {
    Log::ErrorFormat("SafeReadAllBytes failed! path = {0} with err = {1}", inFile, e.what());
    return std::nullopt;
  }
}

std::optional<std::vector<std::string>> FileHelper::SafeReadAllLines(const std::string& inFile) {
  try {
    if (inFile.empty() || !IsFile(inFile)) return std::nullopt;
    ClearAttributes(inFile);
    const std::string text = BytesAsText(ReadWhole(inFile));
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
      // LF, CR and CR LF each end one line. In "a\r\nb" the break is found at 1, start moves to 2
      // and then past the line feed to 3, so no empty line appears between "a" and "b". A final
      // break adds no extra line, and an empty file gives an empty list, not a missing one.
      const size_t end = text.find_first_of("\r\n", start);
      if (end == std::string::npos) {
        lines.push_back(text.substr(start));
        break;
      }
      lines.push_back(text.substr(start, end - start));
      start = end + 1;
      if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
    }
    return lines;
  } catch (const std::exception& e) {
    Log::ErrorFormat("SafeReadAllLines failed! path = {0} with err = {1}", inFile, e.what());
    return std::nullopt;
  }
}

std::optional<std::string> FileHelper::SafeReadAllText(const std::string& inFile) {
  try {
    if (inFile.empty() || !IsFile(inFile)) return std::nullopt;
    ClearAttributes(inFile);
    return BytesAsText(ReadWhole(inFile));
  } catch (const std::exception& e) {
    Log::ErrorFormat("SafeReadAllText failed! path = {0} with err = {1}", inFile, e.what());
    return std::nullopt;
  }
}

// An empty file gives an empty string, which differs from the missing value for a file that is
// absent or unreadable.
std::optional<std::string> FileHelper::SafeReadAllBase64(const std::string& inFile) {
  auto bytes = SafeReadAllBytes(inFile);
  if (!bytes) return std::nullopt;
  return Base64::Encode(*bytes);
}

void FileHelper::DeleteDirectory(const std::string& dirPath) {
  std::vector<fs::path> folders;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dirPath)) {
    // A link to a folder goes with the files, so the link is removed and the content it points to
    // stays.
    if (entry.is_directory() && !entry.is_symlink()) {
      folders.push_back(entry.path());
    } else {
      files.push_back(entry.path());
    }
  }
  // Entries are listed first and deleted afterwards, and the folder goes last because remove
  // refuses one that is not empty. A throw on the way leaves the rest in place.
  for (const auto& f : files) RemoveFile(f);
  for (const auto& d : folders) DeleteDirectory(d.string());
  fs::remove(dirPath);
}

bool FileHelper::SafeClearDir(const std::string& folderPath) {
  if (folderPath.empty()) return false;
  try {
    if (DirExists(folderPath)) DeleteDirectory(folderPath);
    // The folder is made anew, so a missing one is created and also counts as success.
    fs::create_directories(folderPath);
    return true;
  } catch (const std::exception& e) {
    Log::ErrorFormat("SafeClearDir failed! path = {0} with err = {1}", folderPath, e.what());
    return false;
  }
}

bool FileHelper::SafeDeleteDir(const std::string& folderPath) {
  if (folderPath.empty()) return false;
  try {
    if (DirExists(folderPath)) DeleteDirectory(folderPath);
    return true;
  } catch (const std::exception& e) {
    Log::ErrorFormat("SafeDeleteDir failed! path = {0} with err: {1}", folderPath, e.what());
    return false;
  }
}

bool FileHelper::SafeDeleteFiles(const std::string& folderPath, std::string_view reg) {
  if (folderPath.empty() || !DirExists(folderPath)) return false;
  try {
    // Single failures are logged by SafeDeleteFile and not passed on: true means that the walk was
    // completed. Matches in subfolders go too, but the folders stay.
    for (const auto& file : MatchingFiles(folderPath, reg)) SafeDeleteFile(file.string());
    return true;
  } catch (const std::exception& e) {
    Log::ErrorFormat("SafeDeleteFiles failed! path = {0} with err: {1}", folderPath, e.what());
    return false;
  }
}

bool FileHelper::SafeDeleteFile(const std::string& filePath) {
  if (filePath.empty()) return false;
  try {
    std::error_code ec;
    // Looks at the link itself, so a link with a missing target can be deleted as well. A missing
    // file or a folder is left alone and still returns true.
    const fs::file_status st = fs::symlink_status(filePath, ec);
    if (!ec && fs::exists(st) && !fs::is_directory(st)) RemoveFile(filePath);
    return true;
  } catch (const std::exception& e) {
    Log::ErrorFormat("SafeDeleteFile failed! path = {0} with err: {1}", filePath, e.what());
    return false;
  }
}

bool FileHelper::SafeRenameFile(const std::string& sourceFileName, const std::string& destFileName) {
  if (sourceFileName.empty()) return false;
  try {
    // A missing source counts as success, so true does not prove that the destination exists.
    if (!IsFile(sourceFileName)) return true;
    if (destFileName.empty()) throw std::invalid_argument("the destination path is empty");
    if (IsFile(destFileName)) RemoveFile(destFileName);
    ClearAttributes(sourceFileName);
    std::error_code ec;
    fs::rename(sourceFileName, destFileName, ec);
    // A rename cannot cross file systems. The copy comes first, so the source is still there if
    // copying fails.
    if (ec == std::errc::cross_device_link) {
      fs::copy_file(sourceFileName, destFileName, fs::copy_options::overwrite_existing);
      fs::remove(sourceFileName);
    } else if (ec) {
      throw fs::filesystem_error("cannot move", sourceFileName, destFileName, ec);
    }
    return true;
  } catch (const std::exception& e) {
    Log::ErrorFormat("SafeRenameFile failed! path = {0} with err: {1}", sourceFileName, e.what());
    return false;
  }
}

bool FileHelper::SafeCopyFile(const std::string& fromFile, const std::string& toFile) {
  if (fromFile.empty() || !IsFile(fromFile)) return false;
  try {
    if (toFile.empty()) throw std::invalid_argument("the destination path is empty");
    const fs::path parent = fs::path(toFile).parent_path();
    if (!parent.empty()) fs::create_directories(parent);
    // An existing destination is removed, not written into, so a link there is replaced and its
    // target keeps its content.
    if (IsFile(toFile)) RemoveFile(toFile);
    fs::copy_file(fromFile, toFile, fs::copy_options::overwrite_existing);
    return true;
  } catch (const std::exception& e) {
    Log::ErrorFormat("SafeCopyFile failed! formFile = {0}, toFile = {1}, with err = {2}", fromFile, toFile,
                     e.what());
    return false;
  }
}

bool FileHelper::SafeCopyDir(const std::string& fromDir, const std::string& toDir, std::string_view reg) {
  if (fromDir.empty() || !DirExists(fromDir)) return false;
  try {
    for (const auto& file : MatchingFiles(fromDir, reg)) {
      const std::string source = file.string();
      // The walk's paths begin with fromDir as given, so cutting its length leaves the relative
      // part. From "a/b" to "out", "a/b/c/d.txt" leaves "/c/d.txt" and becomes "out/c/d.txt"; from
      // "a/b/" the rest has no leading slash and one is added.
      std::string rest = source.substr(fromDir.size());
      std::string dest = toDir;
      if (!dest.empty() && dest.back() != '/' && !rest.empty() && rest.front() != '/') dest += '/';
      dest += rest;
      // The result is not checked: a file that fails to copy is logged there and the others
      // follow. Folders without a matching file are not created.
      SafeCopyFile(source, dest);
    }
    return true;
  } catch (const std::exception& e) {
    Log::ErrorFormat("SafeCopyDir failed! fromDir = {0}, toDir = {1}, with err = {2}", fromDir, toDir, e.what());
    return false;
  }
}

namespace {

// Adds the files of this folder, then those of its subfolders. Links to folders are neither
// counted nor entered, which also avoids endless loops. Errors are caught per folder, so an
// unreadable one is logged and the count goes on with its siblings.
void CountFiles(const fs::path& folder, int64_t& count) {
  try {
    std::vector<fs::path> folders;
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (entry.is_directory() && !entry.is_symlink()) {
        folders.push_back(entry.path());
      } else if (!entry.is_directory()) {
        ++count;
      }
    }
    for (const auto& sub : folders) CountFiles(sub, count);
  } catch (const std::exception& e) {
    Log::Error(e.what());
  }
}

}  // namespace

// A folder that cannot be listed is logged and gives 0, the same as an empty one.
int64_t FileHelper::GetFilesCount(const std::string& path) {
  int64_t count = 0;
  CountFiles(path, count);
  return count;
}

}  // namespace Common::Utils
