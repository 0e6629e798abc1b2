#pragma once
// LZMA compression of files and memory in the LZMA-alone container (see lzma_container.h). The memory
// forms add the byte-shift scramble of packed content. Nothing is caught: a missing file, a damaged or
// truncated container throws (Common::Utils::Lzma::LzmaError for the container, std::system_error for
// files), and no output file is left behind by a failed operation.
#include <cstdint>
#include <span>
#include <string>

#include "host/common/bytes.h"

class LZMASDK {
 public:
  // The scramble's K, 1 to 255: the build setting lzmaOffset.
  static int OFFSET();

  // The container of the whole input file, streamed; no scramble.
  static void CompressFileLZMA(const std::string& inFile, const std::string& outFile);
  // The plain file of a container file, streamed into a temporary file beside outFile that replaces it
  // only when the whole stated size was decoded; no scramble.
  static void DecompressFileLZMA(const std::string& inFile, const std::string& outFile);

  // Scrambles `data` in place with BitOperation(data, OFFSET), then writes the container of it.
  static void CompressMemoryLZMA(Common::Utils::Bytes& data, const std::string& outFile);
  static Common::Utils::Bytes CompressMemoryLZMA(Common::Utils::Bytes& data);
  // Decodes a container, then unscrambles with BitOperation(result, -OFFSET).
  static Common::Utils::Bytes DecompressMemoryZMA(std::span<const uint8_t> data);

  // The byte-shift scramble, in place; returns src. With K = OFFSET: a positive offset is added (modulo 256)
  // to every byte below 256 - K, a negative one to every byte of K or more; 0 changes nothing.
  static Common::Utils::Bytes& BitOperation(Common::Utils::Bytes& src, int offset);
};
