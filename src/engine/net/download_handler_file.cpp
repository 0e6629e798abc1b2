#include "engine/net/download_handler_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "engine/core/atomic_file.h"
#include "engine/core/format.h"
#include "engine/net/byte_range.h"

namespace engine::net {

namespace fs = std::filesystem;

namespace {

// Unique within the process and across processes sharing a folder; ends in ".part" so that listings by
// the target's own extension never pick it up.
std::string TemporaryName(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  // For "a.zip" in process 412 the first name is "a.zip.~412-1.part" and the next ends in
  // "-2.part".
  return Format("{0}.~{1}-{2}.part", path, static_cast<long>(getpid()), counter.fetch_add(1) + 1);
}

// A validator read back from disk goes into a request header: printable text of a sane length only.
bool UsableValidator(const std::string& v) {
  if (v.empty() || v.size() > 512) return false;
  for (unsigned char c : v)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}

// What an If-Range may carry: a strong ETag (a weak one never matches there), else the date.
std::string ValidatorOf(const ResponseHeaders* headers) {
  if (!headers) return {};
  if (auto etag = headers->Get("ETag"); etag && !etag->starts_with("W/")) return *etag;
  if (auto modified = headers->Get("Last-Modified")) return *modified;
  return {};
}

}  // namespace

std::string DownloadHandlerFile::StoredValidator(const std::string& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path + ".part", ec)) return {};
  const std::string sidecar = ValidatorPath(path);
  if (fs::file_size(sidecar, ec) > 512 || ec) return {};
  std::string text;
  if (FILE* f = std::fopen(sidecar.c_str(), "rb")) {
    char buf[513];
    const size_t n = std::fread(buf, 1, sizeof buf, f);
    std::fclose(f);
    text.assign(buf, n);
  }
  return UsableValidator(text) ? text : std::string();
}

void DownloadHandlerFile::DiscardPartial(const std::string& path) {
  std::error_code ec;
  fs::remove(path + ".part", ec);
  fs::remove(ValidatorPath(path), ec);
}

DownloadHandlerFile::DownloadHandlerFile(std::string path, bool resumable)
    : path_(std::move(path)), resumable_(resumable) {
  partialPath_ = resumable_ ? path_ + ".part" : TemporaryName(path_);
}

DownloadHandlerFile::~DownloadHandlerFile() {
  if (finished_) return;
  std::string ignored;
  Close(ignored);
  if (!resumable_) DropPartial();
}

uint64_t DownloadHandlerFile::ResumeOffset() const {
  if (!resumable_) return 0;
  std::error_code ec;
  auto size = fs::file_size(partialPath_, ec);
  // A missing partial counts as offset 0, which asks for the whole resource.
  return ec ? 0 : size;
}

bool DownloadHandlerFile::Open(bool append, std::string& error) {
  std::error_code ec;
  fs::path parent = fs::path(path_).parent_path();
  if (!parent.empty()) fs::create_directories(parent, ec);
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
  fd_ = ::open(partialPath_.c_str(), flags, 0644);
  if (fd_ < 0) {
    writeFailed_ = true;
    error = Format("Cannot create file {0}: {1}", partialPath_, std::strerror(errno));
    return false;
  }
  return true;
}

bool DownloadHandlerFile::Close(std::string& error) {
  if (fd_ < 0) return true;
  int rc = ::close(fd_);
  fd_ = -1;
  if (rc != 0) {
    writeFailed_ = true;
    error = Format("Cannot write file {0}: {1}", partialPath_, std::strerror(errno));
    return false;
  }
  return true;
}

void DownloadHandlerFile::DropPartial() {
  std::error_code ec;
  fs::remove(partialPath_, ec);
  if (resumable_) fs::remove(ValidatorPath(path_), ec);
}

void DownloadHandlerFile::KeepValidator(const ResponseStart& start) {
  const std::string validator = ValidatorOf(start.headers);
  if (!UsableValidator(validator)) return;
  // Without it the partial is simply not resumed by another process; the transfer goes on either way.
  std::string unsaved;
  WriteFileAtomically(ValidatorPath(path_), validator, unsaved);
}

bool DownloadHandlerFile::Begin(const ResponseStart& start, std::string& error) {
  if (start.status < 200 || start.status >= 300) {
    discard_ = true;
    // The partial no longer lines up with the resource: start over next time.
    if (resumable_ && start.status == 416) DropPartial();
    return true;
  }
  begun_ = true;
  expected_ = start.contentLength;
  if (!resumable_) return Open(false, error);

  if (start.status != 206) {
    // The whole resource replaces the partial, and its validator the old one. The old one goes first:
    // new bytes must never be paired with it, even by a crash in between.
    std::error_code ec;
    fs::remove(ValidatorPath(path_), ec);
    if (!Open(false, error)) return false;
    KeepValidator(start);
    return true;
  }
  std::optional<ContentRange> range;
  if (start.headers) {
    if (auto header = start.headers->Get("Content-Range")) range = ParseContentRange(*header);
  }
  if (!range || !range->range || range->range->first != start.requestedOffset ||
      ResumeOffset() != start.requestedOffset) {
    DropPartial();
    error = Format("Range reply does not continue {0}", partialPath_);
    return false;
  }
  base_ = start.requestedOffset;
  return Open(true, error);
}

bool DownloadHandlerFile::Write(const char* data, size_t size, std::string& error) {
  if (discard_) return true;
  while (size > 0) {
    ssize_t n = ::write(fd_, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      writeFailed_ = true;
      error = Format("Cannot write file {0}: {1}", partialPath_, std::strerror(errno));
      return false;
    }
    data += n;
    written_ += static_cast<uint64_t>(n);
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool DownloadHandlerFile::Finish(bool succeeded, std::string& error) {
  finished_ = true;
  bool closed = Close(error);
  if (discard_) {
    if (!resumable_) DropPartial();
    return true;
  }
  if (!succeeded || !closed) {
    if (!resumable_) DropPartial();
    return closed;
  }
  std::error_code ec;
  fs::rename(partialPath_, path_, ec);
  if (ec) {
    error = Format("Cannot move {0} to {1}: {2}", partialPath_, path_, ec.message());
    DropPartial();
    return false;
  }
  if (resumable_) fs::remove(ValidatorPath(path_), ec);
  return true;
}

}  // namespace engine::net
