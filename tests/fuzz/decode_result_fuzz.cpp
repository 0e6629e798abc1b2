// The JSON step of DecodeResult: a decrypted reply of any bytes becomes the reply envelope or an error.
#include <cstdint>
#include <nlohmann/json.hpp>

#include "host/net/server_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    auto j = nlohmann::json::parse(data, data + size);
    (void)j.get<ServerData<bool>>();
    (void)j.get<ServerData<nlohmann::json>>();
    (void)j.get<nlohmann::json>();
  } catch (const std::exception&) {
  }
  return 0;
}
