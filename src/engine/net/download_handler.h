#pragma once
// Where the body of a response goes. A request feeds its handler on the main thread, inside the client's
// pump: Begin once when the final response's body starts, Write for every piece, Finish at the end.
#include <cstdint>
#include <string>

#include "engine/net/response_headers.h"

namespace engine::net {

struct ResponseStart {
  long status = 0;
  int64_t contentLength = -1;   // body bytes the response announces; -1 while unknown
  uint64_t requestedOffset = 0;  // the resume offset the request asked for (0: from the start)
  const ResponseHeaders* headers = nullptr;
};

class DownloadHandler {
 public:
  virtual ~DownloadHandler() = default;

  // Bytes the handler already holds from an earlier attempt; the request then asks for the rest.
  virtual uint64_t ResumeOffset() const { return 0; }
  virtual bool Begin(const ResponseStart& start, std::string& error) = 0;
  virtual bool Write(const char* data, size_t size, std::string& error) = 0;
  // `succeeded` is the request's outcome so far; returning false turns a success into a failure.
  virtual bool Finish(bool succeeded, std::string& error) = 0;

  // The body kept in memory, when this handler keeps one.
  virtual const std::string* memory() const { return nullptr; }
  virtual bool isBundle() const { return false; }
};

// Keeps the whole body in memory: text and bytes of the request.
class DownloadHandlerBuffer : public DownloadHandler {
 public:
  bool Begin(const ResponseStart& start, std::string& error) override;
  bool Write(const char* data, size_t size, std::string& error) override;
  bool Finish(bool succeeded, std::string& error) override;
  const std::string* memory() const override { return &data_; }
  const std::string& data() const { return data_; }

 private:
  std::string data_;
};

// The raw bytes of an asset bundle, kept whole in memory like a buffer and flagged so that the bundle
// layer can tell them apart; decoding is the bundle reader's work, not the transfer's.
class DownloadHandlerBundle : public DownloadHandlerBuffer {
 public:
  bool isBundle() const override { return true; }
};

}  // namespace engine::net
