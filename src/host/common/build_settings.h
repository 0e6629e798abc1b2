#pragma once
// Per-build settings, read from settings.json at the root of the app package. Every field has the
// documented default, so a package without the file still runs (against loopback servers).
#include <cstdint>
#include <string>
#include <string_view>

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
  // Largest uncompressed size an LZMA container may state before it is refused (0 to 2^64-1).
  uint64_t lzmaMaxSize = 1ull << 30;
  // Largest size gzip data may decompress to: GZipHelper and HTTP replies sent with a content encoding.
  uint64_t gzipMaxSize = 256ull << 20;

  // Extra certificate authorities (PEM file) trusted for HTTPS besides the system store; empty for none.
  std::string extraCaFile;

  // Analytics: the application id and the receiver's address (empty: events are kept, not sent).
  std::string analyticsAppId = "5e8a7d20b3f94c61a0d7e2b8c4f91a36";
  std::string analyticsUrl;
  // The real-name service that checks a player's name and identity number (empty: not configured).
  std::string realNameUrl;
  int realNameTimeout = 15;
  // The group-join host that JumpQQGroup links to.
  std::string qqGroupHost = "qm.qq.com";
  // The desktop native layer: seconds a rewarded ad plays, how it ends ("complete", "fail",
  // "unavailable"), and whether log-ins fail.
  double nativeAdDelay = 2;
  std::string nativeAdOutcome = "complete";
  bool nativeLoginFails = false;

  // The settings in force. Until Load is called they are the defaults.
  static const BuildSettings& Current();
  static void Set(const BuildSettings& settings);

  // Reads DIR/settings.json over the defaults. A missing file keeps the defaults; an unreadable or
  // malformed file, or a value of the wrong kind or out of range, is an error with a message saying
  // which key, and keeps the defaults.
  static bool LoadFromPackage(const std::string& packageDir, std::string& error);
  // The same from the file's text; `where` names it in messages.
  static bool LoadFromText(std::string_view text, std::string& error, const std::string& where = "settings.json");
};

}  // namespace Game
