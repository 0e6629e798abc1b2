/*
 * Turns text into gzip data and back through zlib, and copies streams in small pieces. Both zlib
 * directions run the same kind of loop: offer a bounded piece of input and the free part of the
 * output buffer, call zlib, then advance by what it used. Pieces stop at 1 GiB because zlib counts
 * them in 32 bits. Decompression also checks its size limit on each round and starts a fresh zlib
 * stream for each member. Failures leave as exceptions, after the zlib stream has been released by
 * hand.
 */
#include "host/net/gzip_helper.h"

#include <cstdint>

#include <zlib.h>

#include <stdexcept>
#include <vector>

#include "host/common/build_settings.h"
#include "host/common/utf8.h"

namespace Common::Utils {
namespace {

[[noreturn]] void Fail(const std::string& why) { throw std::runtime_error("GZip: " + why); }

}  // namespace

void GZipHelper::CopyTo(std::istream& src, std::ostream& dest) {
  char buffer[4096];
  for (;;) {
    // A short last read sets the fail state but still delivers bytes, so the count decides, not
    // the stream state: 5000 bytes arrive as 4096, then 904, then 0.
    src.read(buffer, sizeof buffer);
    const std::streamsize n = src.gcount();
    if (n <= 0) break;
    dest.write(buffer, n);
    if (!dest) Fail("CopyTo: the destination refused a write");
  }
  if (src.bad()) Fail("CopyTo: reading the source failed");
}

Bytes GZipHelper::CompressString(std::string_view text) {
  z_stream zs{};
  // windowBits 15 + 16: a gzip wrapper (RFC 1952) around the deflate data.
  if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    Fail("deflateInit2 failed");
  }
  Bytes out(deflateBound(&zs, static_cast<uLong>(text.size())) + 32);
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  size_t remaining = text.size();
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    // Growing may move the buffer, so next_out is worked out again from total_out on each round.
    if (zs.total_out == out.size()) out.resize(out.size() * 2);
    zs.next_out = out.data() + zs.total_out;
    zs.avail_out = static_cast<uInt>(std::min<size_t>(out.size() - zs.total_out, 1u << 30));
    const uInt chunk = static_cast<uInt>(std::min<size_t>(remaining, 1u << 30));
    zs.avail_in = chunk;
    // Z_FINISH is given once the rest fits in one piece, and stays in force on later rounds, as
    // zlib requires. Empty text gets it at once and still yields a complete member.
    rc = deflate(&zs, remaining == chunk ? Z_FINISH : Z_NO_FLUSH);
    remaining -= chunk - zs.avail_in;
    if (rc == Z_STREAM_ERROR) {
      deflateEnd(&zs);
      Fail("deflate failed");
    }
  }
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

std::string GZipHelper::DecompressString(std::span<const uint8_t> data) {
  return DecompressStringWithin(data, Game::BuildSettings::Current().gzipMaxSize);
}

std::string GZipHelper::DecompressStringWithin(std::span<const uint8_t> data, uint64_t maxSize) {
  std::string out;
  if (data.empty()) return out;
  // One byte of room past the limit tells "exactly the limit" from "more than it".
  const size_t room = static_cast<size_t>(std::min<uint64_t>(maxSize, SIZE_MAX - 1) + 1);
  // Starts at four times the input, within 4096 and room. With a limit of 100000, 1000 input bytes
  // start at 4096, double up to 65536, then go to 100001.
  out.resize(std::min(std::max<size_t>(data.size() * 4, 4096), room));
  size_t used = 0;
  size_t pos = 0;
  while (pos < data.size()) {
    if (data.size() - pos < 2 || data[pos] != 0x1f || data[pos + 1] != 0x8b) {
      if (pos == 0) Fail("not gzip data (no 1f 8b header)");
      Fail("unexpected bytes after the gzip data at offset " + std::to_string(pos));
    }
    z_stream zs{};
    // windowBits 15 + 16: gzip wrapper only.
    if (inflateInit2(&zs, 15 + 16) != Z_OK) Fail("inflateInit2 failed");
    zs.next_in = const_cast<Bytef*>(data.data() + pos);
    size_t inLeft = data.size() - pos;
    int rc = Z_OK;
    for (;;) {
      // Must precede the growth below: a buffer already at room bytes cannot grow, and inflate
      // would get no output space.
      if (used > maxSize) {
        inflateEnd(&zs);
        Fail("the data decompress to more than the limit of " + std::to_string(maxSize) + " bytes");
      }
      if (used == out.size()) out.resize(out.size() <= room / 2 ? out.size() * 2 : room);
      const uInt inChunk = static_cast<uInt>(std::min<size_t>(inLeft, 1u << 30));
      zs.avail_in = inChunk;
      zs.next_out = reinterpret_cast<Bytef*>(out.data() + used);
      const uInt outChunk = static_cast<uInt>(std::min<size_t>(out.size() - used, 1u << 30));
      zs.avail_out = outChunk;
      rc = inflate(&zs, Z_NO_FLUSH);
      used += outChunk - zs.avail_out;
      inLeft -= inChunk - zs.avail_in;
      if (rc == Z_STREAM_END && used <= maxSize) break;
      if (rc == Z_STREAM_END) continue;  // one byte too many: reported at the top
      if (rc == Z_OK) continue;
      // Output space left but no input means the member was cut short. Any other Z_BUF_ERROR just
      // needs another round.
      if (rc == Z_BUF_ERROR && zs.avail_out > 0 && inLeft == 0) {
        inflateEnd(&zs);
        Fail("truncated gzip data");
      }
      if (rc == Z_BUF_ERROR) continue;
      const std::string msg = zs.msg ? zs.msg : "inflate error " + std::to_string(rc);
      inflateEnd(&zs);
      Fail("damaged gzip data: " + msg);
    }
    inflateEnd(&zs);
    // Unused input begins the next member: if 50 of 80 bytes are left, pos becomes 30.
    pos = data.size() - inLeft;
  }
  out.resize(used);
  if (Utf8::IsValid(out)) return out;
  return Utf8::Decode(out);
}

}  // namespace Common::Utils
