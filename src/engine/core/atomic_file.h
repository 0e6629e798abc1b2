#pragma once
// Writes a whole file so that readers never see it half-written: a temporary file in the same
// folder, flushed, then renamed over the target.
#include <string>
#include <string_view>

namespace engine {

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error);

}  // namespace engine
