/*
 * Moves data between files or memory and the LZMA container coder. The file forms stream through
 * InputFile and AtomicFileWriter, so neither side is held in memory as a whole; the memory forms
 * work on complete arrays and add the byte shift of BitOperation, before encoding and after
 * decoding. Output files count only once Commit is reached, and an exception on the way skips it.
 * The size bound and the shift come from the current build settings.
 */
#include "host/net/lzma_sdk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "host/common/build_settings.h"
#include "engine/core/atomic_file_writer.h"
#include "host/net/lzma_container.h"

using Common::Utils::Bytes;
namespace Lzma = Common::Utils::Lzma;

namespace {

// Reads errno, so it must follow the failed system call directly, before another call can change
// the value.
[[noreturn]] void ThrowErrno(const std::string& what) { throw std::system_error(errno, std::generic_category(), what); }

class InputFile {
 public:
  explicit InputFile(const std::string& path) : path_(path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) ThrowErrno("cannot open " + path);
    struct stat st;
    if (::fstat(fd_, &st) != 0) ThrowErrno("cannot read " + path);
    // Opening a directory read-only succeeds on Linux, so it has to be refused here explicitly.
    if (S_ISDIR(st.st_mode)) throw std::system_error(EISDIR, std::generic_category(), "cannot read " + path);
    // Pipes and devices have no meaningful size and count as 0; CompressFileLZMA then corrects its
    // header from the bytes actually read.
    size_ = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
    ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
  }
  ~InputFile() { ::close(fd_); }
  // A copy would share the descriptor, and the second destructor would close it again.
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  uint64_t size() const { return size_; }

  // Reads up to `capacity` bytes, fewer only at the end.
  size_t Read(uint8_t* buffer, size_t capacity) {
    // One read call may return less than asked for, so the loop goes on until the buffer is full
    // or the file ends. A short count therefore means the end, which the header check relies on.
    size_t got = 0;
    while (got < capacity) {
      const ssize_t n = ::read(fd_, buffer + got, capacity - got);
      if (n < 0) {
        if (errno == EINTR) continue;
        ThrowErrno("cannot read " + path_);
      }
      if (n == 0) break;
      got += static_cast<size_t>(n);
    }
    return got;
  }

 private:
  std::string path_;
  int fd_ = -1;
  uint64_t size_ = 0;
};

// Bounds both the size a header states and the output of a stream with unknown size.
uint64_t MaxSize() { return Game::BuildSettings::Current().lzmaMaxSize; }

Bytes EncodeContainer(std::span<const uint8_t> input) {
  Bytes out;
  // A starting guess only: 3,000,000 input bytes reserve 1,004,096, and the array grows if the
  // data compresses less well.
  out.reserve(input.size() / 3 + 4096);
  uint8_t header[Lzma::kHeaderSize];
  Lzma::WriteHeader(header, input.size());
  out.insert(out.end(), header, header + Lzma::kHeaderSize);
  Lzma::EncodeBuffer(input, [&](const uint8_t* p, size_t n) { out.insert(out.end(), p, p + n); });
  return out;
}

}  // namespace

int LZMASDK::OFFSET() { return Game::BuildSettings::Current().lzmaOffset; }

void LZMASDK::CompressFileLZMA(const std::string& inFile, const std::string& outFile) {
  InputFile in(inFile);
  engine::AtomicFileWriter out(outFile);
  uint8_t header[Lzma::kHeaderSize];
  Lzma::WriteHeader(header, in.size());
  out.Write(header, sizeof header);
  const uint64_t total = Lzma::Encode([&](uint8_t* b, size_t cap) { return in.Read(b, cap); },
                                      [&](const uint8_t* p, size_t n) { out.Write(p, n); });
  if (total != in.size()) {
    // The file changed size while it was read: the header states what was encoded.
    Lzma::WriteHeader(header, total);
    // The header went out first, before the real count was known; rewriting it in place works
    // because its length is fixed.
    out.WriteAt(0, header, sizeof header);
  }
  out.Commit();
}

void LZMASDK::DecompressFileLZMA(const std::string& inFile, const std::string& outFile) {
  InputFile in(inFile);
  uint8_t headerBytes[Lzma::kHeaderSize];
  const size_t got = in.Read(headerBytes, sizeof headerBytes);
  // Only the bytes really read are passed on, so a file shorter than a header is judged by its
  // true length. This happens before the output writer exists.
  const Lzma::Header header = Lzma::ParseHeader(std::span<const uint8_t>(headerBytes, got), MaxSize());
  engine::AtomicFileWriter out(outFile);
  Lzma::Decode(header, [&](uint8_t* b, size_t cap) { return in.Read(b, cap); },
               [&](const uint8_t* p, size_t n) { out.Write(p, n); }, MaxSize());
  out.Commit();
}

// The caller's array is left in its shifted form afterwards.
void LZMASDK::CompressMemoryLZMA(Bytes& data, const std::string& outFile) {
  BitOperation(data, OFFSET());
  const Bytes container = EncodeContainer(data);
  engine::AtomicFileWriter out(outFile);
  out.Write(container.data(), container.size());
  out.Commit();
}

Bytes LZMASDK::CompressMemoryLZMA(Bytes& data) {
  BitOperation(data, OFFSET());
  return EncodeContainer(data);
}

Bytes LZMASDK::DecompressMemoryZMA(std::span<const uint8_t> data) {
  const uint64_t maxSize = MaxSize();
  const Lzma::Header header = Lzma::ParseHeader(data, maxSize);
  // Needs at least a full header in data, so ParseHeader has to come first and throw for shorter
  // input.
  std::span<const uint8_t> rest = data.subspan(Lzma::kHeaderSize);
  // The output grows with what the stream yields; a stated size alone reserves at most a few times the input.
  const uint64_t limit = header.sizeKnown ? header.size : maxSize;
  Bytes out;
  // With 1,000 bytes of stream, eight times that is below the 65,536 minimum, so 65,536 is
  // reserved, or 10,000 if the header states just that.
  out.reserve(static_cast<size_t>(std::min<uint64_t>(limit, std::max<uint64_t>(rest.size() * 8, 1 << 16))));
  size_t pos = 0;
  Lzma::Decode(
      header,
      [&](uint8_t* b, size_t cap) {
        const size_t n = std::min(cap, rest.size() - pos);
        std::copy_n(rest.data() + pos, n, b);
        pos += n;
        return n;
      },
      [&](const uint8_t* p, size_t n) {
        if (out.capacity() - out.size() < n) {
          // Doubles the capacity to keep copying rare, but not past the limit: a full 65,536 grows
          // to 131,072, or to 100,000 when that is the limit.
          out.reserve(static_cast<size_t>(std::min<uint64_t>(limit, std::max(out.capacity() * 2, out.size() + n))));
        }
        out.insert(out.end(), p, p + n);
      },
      maxSize);
  BitOperation(out, -OFFSET());
  return out;
}

Bytes& LZMASDK::BitOperation(Bytes& src, int offset) {
  if (src.empty() || offset == 0) return src;
  const int k = OFFSET();
  // Brings the offset into 0 to 255, as the C++ remainder keeps the sign: -10 becomes 246, and
  // adding 246 modulo 256 equals subtracting 10.
  const uint8_t add = static_cast<uint8_t>(((offset % 256) + 256) % 256);
  uint8_t* p = src.data();
  const size_t n = src.size();
  if (offset > 0) {
    // The threshold comes from the build setting, not from the offset passed in. With K = 10 and
    // offset 10, 245 becomes 255 and 246 stays as it is.
    const int limit = 256 - k;  // bytes below it shift
    for (size_t i = 0; i < n; ++i) {
      const uint8_t b = p[i];
      p[i] = static_cast<int>(b) < limit ? static_cast<uint8_t>(b + add) : b;
    }
  } else {
    // With K = 10 and offset -10, 10 becomes 0 and 9 stays as it is.
    for (size_t i = 0; i < n; ++i) {
      const uint8_t b = p[i];
      p[i] = static_cast<int>(b) >= k ? static_cast<uint8_t>(b + add) : b;
    }
  }
  return src;
}
