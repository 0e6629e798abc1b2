// Decrypting 64 MiB of AES-256-CBC: AES::DecryptToByteByFile against `openssl enc -d -aes-256-cbc` on the
// same file. The bench uses a key and IV of its own, never the build's.
#include <cstdio>
#include <cstring>

#include "bench_support.h"
#include "host/common/build_settings.h"
#include "host/net/aes.h"

// Encrypts 64 MiB of random bytes, writes the ciphertext to a temporary file and times the
// in-process decryption of that file against the openssl command. The generated key and IV must be
// set in the build settings before the first encryption, because the AES calls take no key
// argument. The command gets the same key and IV in hex. A second, tiny file measures what
// starting the openssl process costs, so the report can also give the peer's speed without it.
int main() {
  using namespace hearth::bench;
  TempFolder tmp;
  std::mt19937_64 rng(99);
  auto asciiOf = [&](size_t n) {
    std::string s;
    // The codes run from 33 to 122, so each character is one printable byte: 32 of them make a
    // 256-bit key and 16 an IV of one AES block.
    for (size_t i = 0; i < n; ++i) s += static_cast<char>('!' + rng() % 90);
    return s;
  };
  Game::BuildSettings settings = Game::BuildSettings::Current();
  settings.aesKey = asciiOf(32);
  settings.aesIv = asciiOf(16);
  Game::BuildSettings::Set(settings);
  auto hex = [](const std::string& s) {
    std::string out;
    char b[3];
    // The unsigned type keeps bytes above 127 from being sign-extended into more than two digits.
    for (unsigned char c : s) {
      std::snprintf(b, sizeof b, "%02x", c);
      out += b;
    }
    return out;
  };

  const size_t size = 64u << 20;
  Common::Utils::Bytes plain(size);
  // The size is a multiple of 8, so the last copy ends exactly at the buffer's end.
  for (size_t i = 0; i < size; i += 8) {
    const uint64_t v = rng();
    std::memcpy(plain.data() + i, &v, 8);
  }
  const auto cipher = Common::Utils::AES::EncryptToBytes(plain);
  const std::string file = tmp.File("cipher.bin");
  WriteBytes(file, cipher.data(), cipher.size());
  const std::string command = "openssl enc -d -aes-256-cbc -K " + hex(settings.aesKey) + " -iv " +
                              hex(settings.aesIv) + " -in " + Quote(file) + " -out /dev/null";
  // The peer's start-up: the same command on one block.
  const auto tinyCipher = Common::Utils::AES::EncryptToBytes(Common::Utils::Bytes(1, 'x'));
  const std::string tinyFile = tmp.File("tiny.bin");
  WriteBytes(tinyFile, tinyCipher.data(), tinyCipher.size());
  const std::string tinyCommand = "openssl enc -d -aes-256-cbc -K " + hex(settings.aesKey) + " -iv " +
                                  hex(settings.aesIv) + " -in " + Quote(tinyFile) + " -out /dev/null";
  size_t got = 0;
  double startup = BestOf3Command(tinyCommand);
  const PairTimes t = BestOf3Pair([&] { System(command); },
                                  [&] { got = Common::Utils::AES::DecryptToByteByFile(file).size(); });
  // Start-up is timed before and after the main pair and the smaller figure kept, so a slow moment
  // at either end does not inflate what is subtracted.
  startup = std::min(startup, BestOf3Command(tinyCommand));
  if (got != size) throw std::runtime_error("decryption gave the wrong size");
  ReportWithStartup("aes_decrypt_bench", cipher.size(), t.ours, t.peer, startup);
  return 0;
}
