/*
 * Collects output in a temporary file beside the target and renames it over the target on Commit,
 * so readers find either the old content or the whole new one. The constructor clears leftovers of
 * dead processes and creates the file, Write and WriteAt fill it, and Commit or Abandon ends it. A
 * failed write or commit abandons the file before throwing, and later writes throw EBADF. The
 * destructor abandons whatever was not committed.
 */
#include "engine/core/atomic_file_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>
#include <signal.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <random>
#include <set>
#include <string_view>
#include <system_error>

namespace engine {
namespace {

[[noreturn]] void Fail(int err, const std::string& what) { throw std::system_error(err, std::generic_category(), what); }

// The slash stays on, so a file name can be appended directly; a bare name gives an empty string,
// for which the callers open ".".
std::string FolderOf(const std::string& target) {
  const size_t slash = target.find_last_of('/');
  return slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
}

std::string BaseOf(const std::string& target) {
  const size_t slash = target.find_last_of('/');
  return slash == std::string::npos ? target : target.substr(slash + 1);
}

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// "." + base + ".tmp-" + pid + "-" + number: the pid of the writer that made it, or 0 for another name.
pid_t WriterOf(std::string_view name, const std::string& base) {
  // With base save.json, the name .save.json.tmp-1234-99 gives 1234.
  const std::string prefix = "." + base + ".tmp-";
  if (!name.starts_with(prefix)) return 0;
  name.remove_prefix(prefix.size());
  const size_t dash = name.find('-');
  // At most nine digits are accepted for the pid, which keeps the conversion below in range.
  if (dash == std::string_view::npos || dash > 9 || !AllDigits(name.substr(0, dash)) || !AllDigits(name.substr(dash + 1)))
    return 0;
  return static_cast<pid_t>(std::stol(std::string(name.substr(0, dash))));
}

// Signal 0 sends nothing and only tests the pid. A process of another user can fail with EPERM, so
// it still counts as alive.
bool ProcessGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// Each folder and target name is cleaned once per process: while we run, our own writers leave nothing.
void CleanOnce(const std::string& target) {
  static std::mutex mutex;
  static std::set<std::string> cleaned;
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (!cleaned.insert(target).second) return;
  }
  RemoveStaleTemporaries(target);
}

void SyncFolder(const std::string& target) {
  const std::string folder = FolderOf(target);
  const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  ::fsync(dir);  // the rename is done; a folder that cannot be synced still holds the new file
  ::close(dir);
}

// The pid in the name lets RemoveStaleTemporaries tell whose file it is; the number changes from
// call to call.
std::string TempNameFor(const std::string& target, unsigned attempt) {
  static std::atomic<unsigned> counter{0};
  static const unsigned seed = std::random_device{}();
  return FolderOf(target) + "." + BaseOf(target) + ".tmp-" + std::to_string(::getpid()) + "-" +
         std::to_string(seed ^ (counter.fetch_add(1) * 2654435761u) ^ attempt);
}

}  // namespace

int RemoveStaleTemporaries(const std::string& target) {
  const std::string folder = FolderOf(target);
  const std::string base = BaseOf(target);
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return 0;
  int removed = 0;
  const pid_t self = ::getpid();
  while (dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    const pid_t writer = WriterOf(name, base);
    // Files of running processes, this one included, may still be in use, so they stay.
    if (writer <= 0 || writer == self || !ProcessGone(writer)) continue;
    if (::unlink((folder + name).c_str()) == 0) ++removed;
  }
  ::closedir(dir);
  return removed;
}

AtomicFileWriter::AtomicFileWriter(std::string target, Sync sync) : target_(std::move(target)), sync_(sync) {
  if (target_.empty()) Fail(ENOENT, "the path is empty");
  CleanOnce(target_);
  for (unsigned attempt = 0;; ++attempt) {
    temp_ = TempNameFor(target_, attempt);
    // O_EXCL makes a name clash fail with EEXIST instead of opening another writer's file; only
    // that error is retried, with a new name.
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0) break;
    if (errno != EEXIST || attempt > 100) {
      const int err = errno;
      temp_.clear();
      Fail(err, "cannot create a file beside " + target_);
    }
  }
}

AtomicFileWriter::~AtomicFileWriter() { Abandon(); }

void AtomicFileWriter::Write(const void* data, size_t size) {
  if (fd_ < 0) Fail(EBADF, "write after the file was closed");
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd_, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Saved first, because the close and unlink in Abandon can overwrite errno.
      const int err = errno;
      Abandon();
      Fail(err, "cannot write " + target_);
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
}

// pwrite leaves the file position alone, so a later Write still appends at the end.
void AtomicFileWriter::WriteAt(uint64_t offset, const void* data, size_t size) {
  if (fd_ < 0) Fail(EBADF, "write after the file was closed");
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::pwrite(fd_, p, size, static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      Abandon();
      Fail(err, "cannot write " + target_);
    }
    p += n;
    offset += static_cast<uint64_t>(n);
    size -= static_cast<size_t>(n);
  }
}

void AtomicFileWriter::Commit() {
  if (fd_ < 0) Fail(EBADF, "commit after the file was closed");
  struct stat st;
  // The new file takes over the permissions of an existing target, with owner write added: 0444
  // becomes 0644.
  if (::stat(target_.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    ::fchmod(fd_, (st.st_mode & 07777) | S_IWUSR);
  }
  // EINVAL and EROFS mean that this file does not support syncing, and are let pass. The sync has
  // to come before the rename, or a crash could leave the target's name on incomplete data.
  if (sync_ == Sync::Durable && ::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) {
    const int err = errno;
    Abandon();
    Fail(err, "cannot write " + target_);
  }
  const int fd = fd_;
  // Cleared before the close, so that Abandon does not close the same descriptor again when close
  // reports an error.
  fd_ = -1;
  if (::close(fd) != 0) {
    const int err = errno;
    Abandon();
    Fail(err, "cannot write " + target_);
  }
  if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    const int err = errno;
    Abandon();
    Fail(err, "cannot replace " + target_);
  }
  temp_.clear();
  if (sync_ == Sync::Durable) SyncFolder(target_);
}

// Can be called repeatedly, and does nothing after a successful Commit, which leaves fd_ at -1 and
// temp_ empty.
void AtomicFileWriter::Abandon() noexcept {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    temp_.clear();
  }
}

}  // namespace engine
