#pragma once
// File-name wildcard patterns of the file helpers: "*" stands for any run of characters (none included),
// "?" for exactly one character (one UTF-8 code point); every other character stands for itself, case
// sensitive. Patterns are matched against a file's base name only.
#include <string_view>

namespace Common::Utils {

bool WildcardMatch(std::string_view pattern, std::string_view name);

}  // namespace Common::Utils
