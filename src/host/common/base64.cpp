/*
 * Converts bytes to Base64 text and back, three bytes to four letters at a time. Encoding looks
 * letters up in the alphabet, decoding in a reverse table built from it at compile time. Decode
 * strips white space, then DecodeCompact checks and converts the rest, throwing through Bad at the
 * first fault, so the caller never gets a partial result.
 */
#include "host/common/base64.h"

#include <array>
#include <stdexcept>

namespace Common::Utils {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Every byte value has an entry, -1 for those outside the alphabet, so any input byte can be
// looked up without a range check.
constexpr std::array<int8_t, 256> MakeReverse() {
  std::array<int8_t, 256> r{};
  for (auto& v : r) v = -1;
  for (int i = 0; i < 64; ++i) r[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
  return r;
}
constexpr std::array<int8_t, 256> kReverse = MakeReverse();

[[noreturn]] void Bad(const std::string& why) { throw std::invalid_argument("Base64: " + why); }

}  // namespace

std::string Base64::Encode(std::string_view bytes) {
  return Encode(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

std::string Base64::Encode(std::span<const uint8_t> in) {
  std::string out;
  // Rounds up to whole groups: 4 input bytes give (4 + 2) / 3 * 4 = 8 characters, the last two of
  // them padding.
  out.resize((in.size() + 2) / 3 * 4);
  char* o = out.data();
  size_t i = 0;
  const size_t whole = in.size() / 3 * 3;
  for (; i < whole; i += 3) {
    const uint32_t v = (uint32_t{in[i]} << 16) | (uint32_t{in[i + 1]} << 8) | in[i + 2];
    *o++ = kAlphabet[(v >> 18) & 63];
    *o++ = kAlphabet[(v >> 12) & 63];
    *o++ = kAlphabet[(v >> 6) & 63];
    *o++ = kAlphabet[v & 63];
  }
  const size_t rest = in.size() - i;
  // One byte fills two letters, the second with four zero bits at its end: byte 65 becomes "QQ==".
  if (rest == 1) {
    const uint32_t v = uint32_t{in[i]} << 16;
    *o++ = kAlphabet[(v >> 18) & 63];
    *o++ = kAlphabet[(v >> 12) & 63];
    *o++ = '=';
    *o++ = '=';
  } else if (rest == 2) {
    const uint32_t v = (uint32_t{in[i]} << 16) | (uint32_t{in[i + 1]} << 8);
    *o++ = kAlphabet[(v >> 18) & 63];
    *o++ = kAlphabet[(v >> 12) & 63];
    *o++ = kAlphabet[(v >> 6) & 63];
    *o++ = '=';
  }
  return out;
}

namespace {
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
}  // namespace

Bytes Base64::Decode(std::string_view text) {
  bool spaced = false;
  for (char c : text) spaced |= IsSpace(c);
  if (spaced) {
    std::string compact;
    compact.reserve(text.size());
    for (char c : text)
      if (!IsSpace(c)) compact.push_back(c);
    return DecodeCompact(compact);
  }
  return DecodeCompact(text);
}

Bytes Base64::DecodeCompact(std::string_view text) {
  if (text.size() % 4 != 0) {
    Bad("length " + std::to_string(text.size()) + " is not a multiple of 4");
  }
  size_t pad = 0;
  // Looks at the last two characters only; an "=" further forward is refused in the loop below.
  if (!text.empty() && text.back() == '=') pad = (text.size() >= 2 && text[text.size() - 2] == '=') ? 2 : 1;
  Bytes out;
  // Empty text has pad 0 and gives an empty result; "QQ==" gives 4 / 4 * 3 - 2 = 1 byte.
  out.resize(text.size() / 4 * 3 - pad);
  uint8_t* o = out.data();
  const size_t groups = text.size() / 4;
  for (size_t g = 0; g < groups; ++g) {
    const bool last = g + 1 == groups;
    const size_t letters = last ? 4 - pad : 4;
    uint32_t v = 0;
    for (size_t k = 0; k < 4; ++k) {
      const unsigned char c = static_cast<unsigned char>(text[g * 4 + k]);
      int8_t d = 0;
      if (k < letters) {
        d = kReverse[c];
        if (d < 0) {
          if (c == '=') Bad("padding \"=\" at position " + std::to_string(g * 4 + k) + " before the end");
          Bad("invalid character at position " + std::to_string(g * 4 + k));
        }
      }
      // Padding positions shift in zero bits, so the real bytes stand at the same place in v as in
      // a full group.
      v = (v << 6) | static_cast<uint32_t>(d);
    }
    *o++ = static_cast<uint8_t>(v >> 16);
    if (letters > 2) *o++ = static_cast<uint8_t>(v >> 8);
    if (letters > 3) *o++ = static_cast<uint8_t>(v);
  }
  return out;
}

}  // namespace Common::Utils
