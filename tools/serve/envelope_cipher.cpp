#include "serve/envelope_cipher.h"

#include <openssl/evp.h>

#include <memory>
#include <vector>

#include "host/boot/build_settings.h"

namespace hearth::serve {

namespace {

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

bool KeyUsable() {
  const auto& s = Game::BuildSettings::Current();
  return s.aesKey.size() == 32 && s.aesIv.size() == 16;
}

std::optional<std::string> Run(bool encrypt, std::string_view input) {
  if (!KeyUsable()) return std::nullopt;
  const auto& s = Game::BuildSettings::Current();
  CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  if (!ctx) return std::nullopt;
  const auto* key = reinterpret_cast<const unsigned char*>(s.aesKey.data());
  const auto* iv = reinterpret_cast<const unsigned char*>(s.aesIv.data());
  if (EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key, iv, encrypt ? 1 : 0) != 1)
    return std::nullopt;
  std::string out(input.size() + 32, '\0');
  int n = 0, tail = 0;
  auto* o = reinterpret_cast<unsigned char*>(out.data());
  if (EVP_CipherUpdate(ctx.get(), o, &n, reinterpret_cast<const unsigned char*>(input.data()),
                       static_cast<int>(input.size())) != 1)
    return std::nullopt;
  if (EVP_CipherFinal_ex(ctx.get(), o + n, &tail) != 1) return std::nullopt;
  out.resize(static_cast<size_t>(n + tail));
  return out;
}

std::string ToBase64(std::string_view bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<size_t>(n));
  return out;
}

std::optional<std::string> FromBase64(std::string text) {
  for (char& c : text) {
    if (c == ' ') c = '+';
  }
  if (text.empty() || text.size() % 4 != 0) return std::nullopt;
  std::string out(text.size() / 4 * 3, '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0) return std::nullopt;
  size_t padding = 0;
  if (text.back() == '=') ++padding;
  if (text.size() > 1 && text[text.size() - 2] == '=') ++padding;
  out.resize(static_cast<size_t>(n) - padding);
  return out;
}

}  // namespace

std::string EncryptEnvelope(std::string_view json) {
  auto cipher = Run(true, json);
  return cipher ? ToBase64(*cipher) : std::string();
}

std::optional<std::string> DecryptEnvelope(std::string_view base64) {
  auto bytes = FromBase64(std::string(base64));
  if (!bytes) return std::nullopt;
  auto plain = Run(false, *bytes);
  if (!plain) return std::nullopt;
  while (!plain->empty() && plain->back() == '\0') plain->pop_back();
  return plain;
}

}  // namespace hearth::serve
