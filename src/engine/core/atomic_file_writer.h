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
  // Creates the temporary file; the target's folder must exist. Throws std::system_error.
  explicit AtomicFileWriter(std::string target);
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
};

}  // namespace engine
