#pragma once
// White space as Unicode has it (the \s of the table-text reader): space, \t, \n, \v, \f, \r, U+0085,
// U+00A0, U+1680, U+2000-U+200A, U+2028, U+2029, U+202F, U+205F and U+3000, as UTF-8 sequences.
#include <cstddef>
#include <string_view>

namespace Common::Utils {

// Length in bytes of the non-ASCII white-space character encoded at t[p], or 0.
size_t UnicodeSpaceAt(std::string_view t, size_t p);
// Length in bytes of the white-space character (ASCII or not) at t[p], or 0.
size_t WhiteSpaceAt(std::string_view t, size_t p);
// `text` without the white space at its start and end.
std::string_view TrimWhiteSpace(std::string_view text);

}  // namespace Common::Utils
