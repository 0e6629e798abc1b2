// Encoding an 8 MiB text into the LZMA-alone container with the encoder's settings: LZMASDK::CompressFileLZMA
// against xz with the same LZMA1 settings (4 MiB dictionary, lc 3, lp 0, pb 2, nice 32, bt4), both into a
// file in the temporary folder. (Encoding runs at a few MB/s: 8 MiB keeps six runs within a minute.)
#include <cstdio>

#include "bench_support.h"
#include "host/net/lzma_sdk.h"

int main() {
  using namespace hearth::bench;
  TempFolder tmp;
  const size_t size = 8u << 20;
  const std::string text = WordsText(size);
  const std::string plain = tmp.File("words.txt");
  WriteBytes(plain, text.data(), text.size());
  const PairTimes t = BestOf3Pair(
      [&] {
        System("xz --format=lzma --lzma1=dict=4MiB,lc=3,lp=0,pb=2,nice=32,mf=bt4 -c " + Quote(plain) + " > " +
               Quote(tmp.File("xz.lzma")));
      },
      [&] { LZMASDK::CompressFileLZMA(plain, tmp.File("ours.7z")); });
  std::printf("lzma_encode_bench: hearth %ju bytes, xz %ju bytes\n",
              static_cast<uintmax_t>(std::filesystem::file_size(tmp.File("ours.7z"))),
              static_cast<uintmax_t>(std::filesystem::file_size(tmp.File("xz.lzma"))));
  Report("lzma_encode_bench", size, t.ours, t.peer);
  return 0;
}
