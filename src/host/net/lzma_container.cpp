/*
 * Encodes and decodes raw LZMA streams with liblzma, and reads and writes the 13-byte header that
 * precedes them. Header and stream are handled by separate calls: ParseHeader yields the Header
 * that Decode needs, and WriteHeader states the settings that EncoderOptions gives the encoder, so
 * those two must change together. Data is pulled from a Source and pushed to a Sink through
 * buffers of bounded size. Coder errors leave as LzmaError by way of Fail, and Stream's destructor
 * frees the coder also when a callback throws.
 */
#include "host/net/lzma_container.h"

#include <lzma.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Common::Utils::Lzma {
namespace {

[[noreturn]] void Fail(const std::string& why) { throw LzmaError("LZMA: " + why); }

constexpr size_t kChunk = 1 << 20;
// Decoded output goes out in pieces that stay in the cache between the decoder and the sink.
constexpr size_t kOutChunk = 64 << 10;

struct Stream {
  lzma_stream s = LZMA_STREAM_INIT;
  ~Stream() { lzma_end(&s); }
};

const char* Describe(lzma_ret ret) {
  switch (ret) {
    case LZMA_MEM_ERROR: return "out of memory";
    case LZMA_MEMLIMIT_ERROR: return "memory limit reached";
    case LZMA_OPTIONS_ERROR: return "unsupported coder properties";
    case LZMA_DATA_ERROR: return "damaged LZMA data";
    // liblzma returns this when it can make no progress; the loops below keep output room
    // available, so it means that the input ended early.
    case LZMA_BUF_ERROR: return "truncated LZMA data";
    case LZMA_PROG_ERROR: return "invalid coder use";
    default: return "coder error";
  }
}

lzma_options_lzma EncoderOptions() {
  lzma_options_lzma opt;
  if (lzma_lzma_preset(&opt, 6)) Fail("the encoder presets are not available");
  // The dictionary size, lc, lp and pb are repeated in the header, where kPropertiesByte is (2 * 5
  // + 0) * 9 + 3 = 93. Changing one here without its constant gives streams that the decoder reads
  // with the wrong settings.
  opt.dict_size = kDictionarySize;
  opt.lc = 3;
  opt.lp = 0;
  opt.pb = 2;
  opt.mode = LZMA_MODE_NORMAL;
  opt.nice_len = 32;
  opt.mf = LZMA_MF_BT4;
  opt.depth = 0;
  opt.ext_flags = 0;  // no end marker: the container carries the size
  opt.ext_size_low = 0;
  opt.ext_size_high = 0;
  return opt;
}

void InitEncoder(Stream& st, lzma_options_lzma& opt) {
  const lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &opt}, {LZMA_VLI_UNKNOWN, nullptr}};
  const lzma_ret ret = lzma_raw_encoder(&st.s, filters);
  if (ret != LZMA_OK) Fail(std::string("cannot start the encoder: ") + Describe(ret));
}

}  // namespace

Header ParseHeader(std::span<const uint8_t> b, uint64_t maxSize) {
  if (b.size() < kHeaderSize) {
    Fail("truncated container: the header needs 13 bytes, got " + std::to_string(b.size()));
  }
  Header h;
  uint32_t props = b[0];
  if (props >= 9 * 5 * 5) Fail("invalid properties byte " + std::to_string(props) + " (must be below 225)");
  // Undoes (pb * 5 + lp) * 9 + lc: for 93, lc = 93 % 9 = 3, the rest is 10, lp = 10 % 5 = 0 and pb
  // = 10 / 5 = 2.
  h.lc = props % 9;
  props /= 9;
  h.lp = props % 5;
  h.pb = props / 5;
  // A byte below 225 can still ask for too much: 8 gives lc 8 with lp 0, which liblzma does not
  // support.
  if (h.lc + h.lp > LZMA_LCLP_MAX) {
    Fail("unsupported properties lc=" + std::to_string(h.lc) + " lp=" + std::to_string(h.lp) +
         " (lc + lp must be at most 4)");
  }
  h.dictionarySize = uint32_t{b[1]} | uint32_t{b[2]} << 8 | uint32_t{b[3]} << 16 | uint32_t{b[4]} << 24;
  if (h.dictionarySize > kMaxDictionarySize) {
    Fail("dictionary size " + std::to_string(h.dictionarySize) + " is out of range (at most 1536 MiB)");
  }
  uint64_t raw = 0;
  for (int i = 0; i < 8; ++i) raw |= uint64_t{b[5 + i]} << (8 * i);
  const int64_t size = static_cast<int64_t>(raw);
  // Eight bytes of 0xFF read as -1, and h.size then stays 0, so sizeKnown must be tested before
  // size is used. Other values with the top bit set are negative and refused.
  if (size == -1) {
    h.sizeKnown = false;
  } else if (size < 0) {
    Fail("invalid uncompressed size " + std::to_string(size));
  } else if (static_cast<uint64_t>(size) > maxSize) {
    Fail("stated uncompressed size " + std::to_string(size) + " is larger than the limit of " +
         std::to_string(maxSize) + " bytes");
  } else {
    h.size = static_cast<uint64_t>(size);
  }
  return h;
}

void WriteHeader(uint8_t (&out)[kHeaderSize], uint64_t size) {
  out[0] = kPropertiesByte;
  // Lowest byte first: 4 MiB is 0x400000 and becomes 00 00 40 00.
  for (int i = 0; i < 4; ++i) out[1 + i] = static_cast<uint8_t>(kDictionarySize >> (8 * i));
  for (int i = 0; i < 8; ++i) out[5 + i] = static_cast<uint8_t>(size >> (8 * i));
}

uint64_t Encode(const Source& source, const Sink& sink) {
  lzma_options_lzma opt = EncoderOptions();
  Stream st;
  InitEncoder(st, opt);
  std::vector<uint8_t> in(kChunk), out(kChunk);
  uint64_t total = 0;
  bool eof = false;
  st.s.next_out = out.data();
  st.s.avail_out = out.size();
  for (;;) {
    // The buffer is refilled only once the coder has consumed all of it, since the refill
    // overwrites it. After the source has returned 0 it is not asked again.
    if (st.s.avail_in == 0 && !eof) {
      const size_t n = source(in.data(), in.size());
      if (n == 0) eof = true;
      total += n;
      st.s.next_in = in.data();
      st.s.avail_in = n;
    }
    const lzma_ret ret = lzma_code(&st.s, eof ? LZMA_FINISH : LZMA_RUN);
    // Output is handed on when the buffer is full or the stream ends, so the last piece may be
    // short or even empty.
    if (st.s.avail_out == 0 || ret == LZMA_STREAM_END) {
      sink(out.data(), out.size() - st.s.avail_out);
      st.s.next_out = out.data();
      st.s.avail_out = out.size();
    }
    if (ret == LZMA_STREAM_END) break;
    if (ret != LZMA_OK) Fail(std::string("encoding failed: ") + Describe(ret));
  }
  return total;
}

void EncodeBuffer(std::span<const uint8_t> input, const Sink& sink) {
  lzma_options_lzma opt = EncoderOptions();
  Stream st;
  InitEncoder(st, opt);
  std::vector<uint8_t> out(kChunk);
  st.s.next_in = input.data();
  st.s.avail_in = input.size();
  for (;;) {
    st.s.next_out = out.data();
    st.s.avail_out = out.size();
    // The whole input is present from the start, so LZMA_FINISH is right from the first call on;
    // the loop repeats only to empty the output buffer.
    const lzma_ret ret = lzma_code(&st.s, LZMA_FINISH);
    sink(out.data(), out.size() - st.s.avail_out);
    if (ret == LZMA_STREAM_END) break;
    if (ret != LZMA_OK) Fail(std::string("encoding failed: ") + Describe(ret));
  }
}

// The header should come from ParseHeader with the same limit: a stated size is checked there,
// while the checks against maxSize below cover only an unknown size.
uint64_t Decode(const Header& header, const Source& source, const Sink& sink, uint64_t maxSize) {
  lzma_options_lzma opt{};
  opt.lc = header.lc;
  opt.lp = header.lp;
  opt.pb = header.pb;
  // A dictionary larger than the output is never used: bound it by the output, so that a header cannot
  // make the decoder reserve more than the output may take.
  uint64_t dict = header.dictionarySize;
  // For a stated size of 100 and a 4 MiB dictionary this gives 100, which the next line raises to
  // liblzma's minimum of 4096.
  dict = std::min<uint64_t>(dict, header.sizeKnown ? header.size : maxSize);
  opt.dict_size = static_cast<uint32_t>(std::max<uint64_t>(dict, LZMA_DICT_SIZE_MIN));
  opt.ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;  // a marker right after the stated size is allowed
  // UINT64_MAX tells liblzma that the size is unknown, so that the stream must end with a marker.
  const uint64_t extSize = header.sizeKnown ? header.size : UINT64_MAX;
  opt.ext_size_low = static_cast<uint32_t>(extSize);
  opt.ext_size_high = static_cast<uint32_t>(extSize >> 32);
  const lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &opt}, {LZMA_VLI_UNKNOWN, nullptr}};
  Stream st;
  const lzma_ret init = lzma_raw_decoder(&st.s, filters);
  if (init != LZMA_OK) Fail(std::string("cannot start the decoder: ") + Describe(init));

  // A stated size of 100 gives a 100-byte buffer, size 0 still gives one byte, and an unknown size
  // gives the full 64 KiB.
  const size_t outChunk = static_cast<size_t>(std::min<uint64_t>(kOutChunk, std::max<uint64_t>(extSize, 1)));
  std::vector<uint8_t> in(kChunk / 4), out(outChunk);
  bool eof = false;
  uint64_t written = 0;
  st.s.next_out = out.data();
  st.s.avail_out = out.size();
  for (;;) {
    if (st.s.avail_in == 0 && !eof) {
      const size_t n = source(in.data(), in.size());
      if (n == 0) eof = true;
      st.s.next_in = in.data();
      st.s.avail_in = n;
    }
    const lzma_ret ret = lzma_code(&st.s, eof ? LZMA_FINISH : LZMA_RUN);
    const size_t produced = out.size() - st.s.avail_out;
    if (ret != LZMA_OK && ret != LZMA_STREAM_END) {
      // Counts the bytes still in the buffer for the messages below; they are not passed to the
      // sink.
      written += produced;
      // The dictionary was bounded by the limit, so a stream that goes past the limit may fail on a
      // distance first: that is the limit's error.
      if (!header.sizeKnown && written > maxSize) {
        Fail("the stream yields more than the limit of " + std::to_string(maxSize) + " bytes");
      }
      if (ret == LZMA_BUF_ERROR) {
        if (header.sizeKnown) {
          Fail("truncated stream: it yields " + std::to_string(written) + " of the stated " +
               std::to_string(header.size) + " bytes");
        }
        Fail("truncated stream: no end marker after " + std::to_string(written) + " bytes");
      }
      if (header.sizeKnown) {
        Fail(std::string(Describe(ret)) + " after " + std::to_string(written) + " of the stated " +
             std::to_string(header.size) + " bytes");
      }
      Fail(std::string(Describe(ret)) + " after " + std::to_string(written) + " bytes");
    }
    if (st.s.avail_out == 0 || ret == LZMA_STREAM_END) {
      written += produced;
      // Checked before the sink is called, so that the sink does not receive the piece that
      // crosses the limit.
      if (!header.sizeKnown && written > maxSize) {
        Fail("the stream yields more than the limit of " + std::to_string(maxSize) + " bytes");
      }
      sink(out.data(), produced);
      st.s.next_out = out.data();
      st.s.avail_out = out.size();
    }
    if (ret == LZMA_STREAM_END) break;
  }
  return written;
}

}  // namespace Common::Utils::Lzma
