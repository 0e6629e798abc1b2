#include "engine/assets/ogg_vorbis_header.h"

#include <cstdint>
#include <cstring>

namespace engine::audio {
namespace {

constexpr size_t kPageHeader = 27;  // "OggS", version, type, granule, serial, sequence, checksum, segments

uint32_t U32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint64_t U64(const unsigned char* p) { return U32(p) | static_cast<uint64_t>(U32(p + 4)) << 32; }

struct Page {
  size_t at = 0;
  size_t size = 0;     // header, segment table and body
  size_t body = 0;     // where the body starts
  uint8_t type = 0;
  uint64_t granule = 0;
  uint32_t serial = 0;
};

// The page that starts at `at`, if a whole one does.
bool PageAt(std::string_view bytes, size_t at, Page& page) {
  if (at > bytes.size() || bytes.size() - at < kPageHeader) return false;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
  if (std::memcmp(p, "OggS", 4) != 0 || p[4] != 0) return false;
  const size_t segments = p[26];
  if (bytes.size() - at < kPageHeader + segments) return false;
  size_t body = 0;
  for (size_t i = 0; i < segments; ++i) body += p[kPageHeader + i];
  if (bytes.size() - at - kPageHeader - segments < body) return false;
  page.at = at;
  page.body = at + kPageHeader + segments;
  page.size = kPageHeader + segments + body;
  page.type = p[5];
  page.granule = U64(p + 6);
  page.serial = U32(p + 14);
  return true;
}

}  // namespace

bool ReadOggVorbisHeader(std::string_view bytes, SoundHeader& header) {
  Page first;
  // The stream's first page holds the identification header alone: type 1, "vorbis", version 0,
  // channels, rate, three bit rates, block sizes and the framing bit (30 bytes).
  if (!PageAt(bytes, 0, first) || !(first.type & 0x02) || first.size - (first.body - first.at) < 30) return false;
  const auto* id = reinterpret_cast<const unsigned char*>(bytes.data() + first.body);
  if (id[0] != 1 || std::memcmp(id + 1, "vorbis", 6) != 0 || U32(id + 7) != 0 || (id[29] & 1) == 0) return false;
  // One stream only: a second first page (another stream multiplexed in) leaves it to the decoder.
  Page next;
  if (!PageAt(bytes, first.size, next) || next.serial != first.serial || (next.type & 0x02)) return false;
  // The last page of the stream that ends a packet carries the length in frames. Scanned from the end.
  for (size_t at = bytes.size() >= kPageHeader ? bytes.size() - kPageHeader : 0; at > first.at; --at) {
    Page last;
    if (bytes[at] != 'O' || !PageAt(bytes, at, last) || last.serial != first.serial) continue;
    if (last.granule == ~uint64_t{0}) continue;  // no packet ends on this page
    if (last.granule > static_cast<uint64_t>(INT64_MAX)) return false;
    if (U32(id + 12) > static_cast<uint32_t>(INT32_MAX)) return false;
    header.channels = id[11];
    header.rate = static_cast<int>(U32(id + 12));
    header.frames = static_cast<int64_t>(last.granule);
    return true;
  }
  return false;
}

}  // namespace engine::audio
