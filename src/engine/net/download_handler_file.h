#pragma once
// Streams the body to disk as it arrives, never holding it whole. The named file appears only when the
// request succeeds: the bytes go to a temporary file in the same folder, renamed over the target at the
// end and removed when the request fails or is aborted, so the target is never seen half-written.
//
// A resumable handler writes to the fixed partial file `path + ".part"` instead and keeps it when the
// request fails; the next request with a resumable handler for the same path asks only for the bytes
// after it ("Range: bytes=N-") and appends them when the server answers with exactly that range.
// Beside the partial file it keeps the validator (ETag, else Last-Modified) of the response that began
// it, in `path + ".part.validator"`, so that a later process can resume with "If-Range" too; the two
// are removed together.
#include <string>

#include "engine/net/download_handler.h"

namespace engine::net {

class DownloadHandlerFile : public DownloadHandler {
 public:
  explicit DownloadHandlerFile(std::string path, bool resumable = false);
  ~DownloadHandlerFile() override;
  DownloadHandlerFile(const DownloadHandlerFile&) = delete;
  DownloadHandlerFile& operator=(const DownloadHandlerFile&) = delete;

  const std::string& path() const { return path_; }
  // Where the bytes go while the request runs.
  const std::string& partialPath() const { return partialPath_; }
  bool resumable() const { return resumable_; }

  // True once a successful (2xx) response started filling the file; an error page never does.
  bool keepsBody() const { return begun_; }
  // Bytes the file holds: the kept partial of an earlier attempt (when the reply continues it) plus
  // what this response wrote.
  uint64_t fileBytes() const { return base_ + written_; }
  // Bytes the file will hold when this response ends: its announced length plus the kept partial;
  // 0 while unknown or when the response is not for the file.
  uint64_t expectedFileBytes() const { return expected_ < 0 ? 0 : base_ + static_cast<uint64_t>(expected_); }

  // True when writing the file itself failed (a full disk, say), not the transfer.
  bool writeFailed() const { return writeFailed_; }

  // The validator kept beside the partial file of `path`; empty when there is none, the partial file is
  // gone, or the text is no usable header value.
  static std::string StoredValidator(const std::string& path);
  // Removes the partial file of `path` and its validator, so the next request starts over.
  static void DiscardPartial(const std::string& path);
  static std::string ValidatorPath(const std::string& path) { return path + ".part.validator"; }

  uint64_t ResumeOffset() const override;
  bool Begin(const ResponseStart& start, std::string& error) override;
  bool Write(const char* data, size_t size, std::string& error) override;
  bool Finish(bool succeeded, std::string& error) override;

 private:
  bool Open(bool append, std::string& error);
  bool Close(std::string& error);
  void DropPartial();
  void KeepValidator(const ResponseStart& start);

  std::string path_;
  std::string partialPath_;
  bool resumable_ = false;
  int fd_ = -1;
  bool discard_ = false;   // the response carries no content for the file (an error page, say)
  bool finished_ = false;
  bool begun_ = false;
  bool writeFailed_ = false;
  uint64_t base_ = 0;      // bytes kept from the earlier attempt that this response appends to
  uint64_t written_ = 0;   // bytes this response wrote
  int64_t expected_ = -1;  // the response's announced body length
};

}  // namespace engine::net
