#pragma once
// Writing a file so that it appears whole or not at all: the bytes go into a temporary file in the target's
// folder, which replaces the target in one rename when the writer commits. An abandoned writer (an error,
// an exception, a destructor without Commit) removes the temporary file and leaves the target as it was.
#include <cstddef>
#include <cstdint>
#include <string>

namespace engine {

class AtomicFileWriter {
 public:
  // Durable: the file's data reach the disk before the rename, and the rename reaches it before Commit
  // returns (fsync of the file, then of its folder), so a power cut leaves the old file or the new one,
  // never an empty one. Fast skips both syncs, for files that can be made again (unpacked downloads).
  enum class Sync { Durable, Fast };

  // Creates the temporary file; the target's folder must exist. Throws std::system_error. The first
  // writer for a folder in a process also removes the temporaries that writers of other processes left
  // there for the same target name (a crash or a power cut between create and rename).
  explicit AtomicFileWriter(std::string target, Sync sync = Sync::Durable);
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  // Appends bytes. Throws std::system_error.
  void Write(const void* data, size_t size);
  // Overwrites bytes already written, at the given offset from the start (a header patched at the end).
  void WriteAt(uint64_t offset, const void* data, size_t size);
  // Closes the temporary file and renames it over the target. A target that existed keeps its permission
  // bits (made writable by its owner). Throws std::system_error, after which nothing is left behind.
  void Commit();
  // Removes the temporary file; the target is untouched.
  void Abandon() noexcept;

  const std::string& target() const { return target_; }
  const std::string& temporaryPath() const { return temp_; }

 private:
  std::string target_;
  std::string temp_;
  int fd_ = -1;
  Sync sync_ = Sync::Durable;
};

// Removes the temporaries of writers for `target` that were left by processes no longer running;
// returns how many. Called by the writer itself; public for tools and tests.
int RemoveStaleTemporaries(const std::string& target);

}  // namespace engine
