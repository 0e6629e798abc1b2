#pragma once
// Per-build settings, read from settings.json at the root of the app package. Every field has the
// documented default, so a package without the file still runs (against loopback servers).
#include <cstdint>
#include <string>

namespace Game {

struct BuildSettings {
  // Hosts (name or address) of the update-check endpoints and the content gateways; scheme, port and
  // path of each are fixed by GameDefine.
  std::string devCheckHost = "127.0.0.1";
  std::string pubCheckHost = "127.0.0.1";
  std::string devGatewayHost = "127.0.0.1";
  std::string relGatewayHost = "127.0.0.1";

  // Content and traffic cipher: key (32 bytes) and initialisation vector (16 bytes). Secret: never logged.
  std::string aesKey = "Tg7#Lm2qXw9!Hr5zPb3&Yc8nVd1$Fs6j";
  std::string aesIv = "Wq5tRz81Kp0vNd27";
  // Byte shift of packed content, 1 to 255; must equal the content packer's.
  int lzmaOffset = 7;
  // Largest uncompressed size an LZMA container may state before it is refused.
  uint64_t lzmaMaxSize = 1ull << 30;
  // Largest size gzip data may decompress to: GZipHelper and HTTP replies sent with a content encoding.
  uint64_t gzipMaxSize = 256ull << 20;

  // Extra certificate authorities (PEM file) trusted for HTTPS besides the system store; empty for none.
  std::string extraCaFile;

  // The settings in force. Until Load is called they are the defaults.
  static const BuildSettings& Current();
  static void Set(const BuildSettings& settings);

  // Reads DIR/settings.json over the defaults. A missing file keeps the defaults; a malformed file or a
  // value of the wrong kind is an error with a message saying which key, and keeps the defaults.
  static bool LoadFromPackage(const std::string& packageDir, std::string* error);
};

}  // namespace Game
