#pragma once
// The server logs from its worker threads; the engine's log is for one thread at a time.
#include <string_view>

namespace hearth::serve {
void ServeLog(std::string_view line);
}  // namespace hearth::serve
