// Fuzz target: a bundle from memory, every entry loaded as an asset. Damage must end in an error, never a
// crash, and an opened bundle's entries must lie inside the input.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/assets/bundle.h"
#include "engine/assets/bundle_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto file = engine::BundleFile::FromMemory(bytes, 0, error);
  if (!file) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  for (auto& e : file->entries())
    if (e.offset + e.size > size) __builtin_trap();
  engine::Bundle* b = engine::Bundle::LoadFromMemory(bytes, 0, error);
  if (!b) __builtin_trap();
  for (auto& e : b->file().entries()) {
    b->LoadAsset(e.path, engine::ResultType::Any, error);
    b->LoadAsset(e.path, engine::ResultType::Sprite, error);
  }
  delete b;
  return 0;
}
