// Decoding a 32 MiB text from the LZMA-alone container: LZMASDK::DecompressFileLZMA (into a file in the
// temporary folder, which is emptied between runs) against `xz --format=lzma -dc FILE > /dev/null` on the same container.
#include <cstdio>

#include "bench_support.h"
#include "host/net/lzma_sdk.h"

int main() {
  using namespace hearth::bench;
  TempFolder tmp;
  const size_t size = 32u << 20;
  const std::string text = WordsText(size);
  const std::string plain = tmp.File("words.txt"), packed = tmp.File("words.7z"), out = tmp.File("out.txt");
  WriteBytes(plain, text.data(), text.size());
  LZMASDK::CompressFileLZMA(plain, packed);
  std::printf("lzma_decode_bench: %zu bytes of text, container of %ju bytes\n", size,
              static_cast<uintmax_t>(std::filesystem::file_size(packed)));
  // The peer writes nothing, so the previous run's output is removed before each run, outside the timing.
  const PairTimes t = BestOf3Pair([&] { System("xz --format=lzma -dc " + Quote(packed) + " > /dev/null"); },
                                  [&] { LZMASDK::DecompressFileLZMA(packed, out); },
                                  [&] { std::filesystem::remove(out); });
  Report("lzma_decode_bench", size, t.ours, t.peer);
  return 0;
}
