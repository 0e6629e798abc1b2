#include "engine/lua/modules/sproto_schema.h"

#include <cstring>

namespace engine::lua::sproto {

namespace {
constexpr size_t kMaxRawGroups = 256;  // the group count of a raw run is one byte (count - 1)
}

std::string Pack(const uint8_t* data, size_t size) {
  std::string out;
  out.reserve(size + size / 8 + 16);
  size_t runHeader = 0;  // offset of the 0xFF of the open raw run
  size_t runGroups = 0;
  auto closeRun = [&] {
    if (runGroups > 0) out[runHeader + 1] = static_cast<char>(runGroups - 1);
    runGroups = 0;
  };
  for (size_t i = 0; i < size; i += 8) {
    uint8_t group[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    std::memcpy(group, data + i, size - i < 8 ? size - i : 8);
    int nonZero = 0;
    uint8_t mask = 0;
    for (int b = 0; b < 8; ++b)
      if (group[b]) {
        ++nonZero;
        mask |= static_cast<uint8_t>(1u << b);
      }
    // A group with at most two zeros costs no more raw than masked, so it extends an open run.
    if (runGroups > 0 && runGroups < kMaxRawGroups && nonZero >= 6) {
      out.append(reinterpret_cast<const char*>(group), 8);
      ++runGroups;
      continue;
    }
    closeRun();
    if (nonZero == 8) {
      runHeader = out.size();
      out.push_back(static_cast<char>(0xff));
      out.push_back(0);
      out.append(reinterpret_cast<const char*>(group), 8);
      runGroups = 1;
      continue;
    }
    out.push_back(static_cast<char>(mask));
    for (int b = 0; b < 8; ++b)
      if (group[b]) out.push_back(static_cast<char>(group[b]));
  }
  closeRun();
  return out;
}

bool Unpack(const uint8_t* data, size_t size, std::string& out) {
  out.clear();
  out.reserve(size * 2);
  size_t i = 0;
  while (i < size) {
    const uint8_t mask = data[i++];
    if (mask == 0xff) {
      if (i >= size) return false;
      const size_t n = (static_cast<size_t>(data[i++]) + 1) * 8;
      if (size - i < n) return false;
      out.append(reinterpret_cast<const char*>(data + i), n);
      i += n;
      continue;
    }
    for (int b = 0; b < 8; ++b) {
      if (mask & (1u << b)) {
        if (i >= size) return false;
        out.push_back(static_cast<char>(data[i++]));
      } else {
        out.push_back(0);
      }
    }
  }
  return true;
}

}  // namespace engine::lua::sproto
