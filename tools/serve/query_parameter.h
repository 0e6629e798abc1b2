#pragma once
// Reading the update check's "data" parameter from a request target.
#include <optional>
#include <string>
#include <string_view>

namespace hearth::serve {

// The "data" parameter straight from the request target, percent-decoded ("+" is a space). Clients
// leave "=" of the Base64 padding unescaped, which a generic query parser takes for a separator.
std::optional<std::string> DataParameter(std::string_view target);

}  // namespace hearth::serve
