// MD5 of a 256 MiB file: MD5::OfFile against `md5sum FILE`.
#include <cstdio>

#include "bench_support.h"
#include "host/net/md5.h"

// Writes one file of pseudo-random bytes, then times both digests over it, so each side reads
// identical data.
int main() {
  using namespace hearth::bench;
  TempFolder tmp;
  const size_t size = 256u << 20;
  const std::string file = tmp.File("blob.bin");
  {
    std::mt19937_64 rng(5);
    std::vector<uint64_t> block(1 << 17);  // 1 MiB
    std::ofstream out(file, std::ios::binary);
    // A pass writes 131072 words of 8 bytes, so 256 passes reach the size exactly.
    for (size_t done = 0; done < size; done += block.size() * 8) {
      for (auto& v : block) v = rng();
      out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size() * 8));
    }
  }
  std::optional<std::string> digest;
  const PairTimes t = BestOf3Pair([&] { System("md5sum " + Quote(file) + " > /dev/null"); },
                                  [&] { digest = Common::Utils::MD5::OfFile(file); });
  // Without this check a failed read would be reported as a fast digest.
  if (!digest) throw std::runtime_error("MD5 of the file failed");
  Report("md5_bench", size, t.ours, t.peer);
  return 0;
}
