#pragma once
// A JSON string literal appended to text that is printed directly (no JSON tree on the hot path).
#include <string>
#include <string_view>

namespace engine {

void AppendJsonQuoted(std::string& out, std::string_view text);

}  // namespace engine
