/*
 * Streams a response body through a reader callback, with the announced and the sent length
 * computed apart so that a fault can make them differ. SetFileBody reads from an open descriptor,
 * SetTextBody from a string in memory when a byte fault applies. httplib calls the reader after
 * these functions have returned, so the reader has to own its source. A fault's status and stall
 * are not looked at here.
 */
#include "serve/response_body.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <httplib.h>
#include <memory>
#include <vector>

namespace hearth::serve {

namespace {

constexpr uint64_t kPiece = 64 * 1024;

// Reads `n` bytes at `at` of the body into `buffer`; false on a read error.
using Reader = std::function<bool(uint64_t at, char* buffer, size_t n)>;

void SetBody(httplib::Response& res, uint64_t length, const std::string& contentType, const Fault* fault,
             Reader read) {
  uint64_t extra = fault ? fault->extraLength : 0;
  uint64_t sent = length;
  // A 100-byte body with close_after_bytes 40 announces 100 and sends 40; with extra_length 10
  // instead, it announces 110 and sends 100.
  if (fault && fault->closeAfterBytes) sent = std::min(sent, *fault->closeAfterBytes);
  uint64_t announced = length + extra;
  if (announced == 0) {
    res.set_content("", contentType);
    return;
  }
  auto buffer = std::make_shared<std::vector<char>>(kPiece);
  res.set_content_provider(
      static_cast<size_t>(announced), contentType,
      [read = std::move(read), buffer, sent](size_t offset, size_t want, httplib::DataSink& sink) {
        // Past what may be sent: returning false closes the connection mid-body.
        if (offset >= sent) return false;
        size_t n = static_cast<size_t>(std::min<uint64_t>({kPiece, sent - offset, want}));
        if (!read(offset, buffer->data(), n)) return false;
        return sink.write(buffer->data(), n);
      });
}

}  // namespace

void SetFileBody(httplib::Response& res, const std::filesystem::path& file, uint64_t offset, uint64_t length,
                 const std::string& contentType, const Fault* fault) {
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    res.status = 500;
    res.set_content("cannot read file\n", "text/plain");
    return;
  }
  // Shared by the copies of the reader; the descriptor closes when the last of them goes.
  auto handle = std::shared_ptr<int>(new int(fd), [](int* p) {
    ::close(*p);
    delete p;
  });
  SetBody(res, length, contentType, fault, [handle, offset](uint64_t at, char* buffer, size_t n) {
    size_t done = 0;
    // pread may return less than asked, so go on until the piece is full.
    while (done < n) {
      ssize_t r = ::pread(*handle, buffer + done, n - done, static_cast<off_t>(offset + at + done));
      if (r <= 0) return false;  // shrunk under us, or an error
      done += static_cast<size_t>(r);
    }
    return true;
  });
}

void SetTextBody(httplib::Response& res, std::string text, const std::string& contentType, const Fault* fault) {
  if (!fault || (!fault->closeAfterBytes && fault->extraLength == 0)) {
    res.set_content(text, contentType);
    return;
  }
  auto body = std::make_shared<std::string>(std::move(text));
  uint64_t length = body->size();
  SetBody(res, length, contentType, fault, [body](uint64_t at, char* buffer, size_t n) {
    // In range: SetBody keeps at + n within the text's length.
    std::copy_n(body->data() + at, n, buffer);
    return true;
  });
}

}  // namespace hearth::serve
