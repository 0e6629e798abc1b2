#pragma once
// Reading bytes as UTF-8 text the way the runtime's decoder does: every ill-formed sequence becomes U+FFFD.
#include <string>
#include <string_view>

namespace Common::Utils::Utf8 {

// True when the bytes are well-formed UTF-8 (no surrogates, no overlong forms, at most U+10FFFF).
bool IsValid(std::string_view bytes);

// The bytes as they are when well-formed; otherwise each maximal ill-formed subpart is replaced by
// U+FFFD (EF BF BD), as Unicode's "best practice" for conversion describes.
std::string Decode(std::string_view bytes);

// Number of code points (each ill-formed subpart counts as one).
size_t CodePointCount(std::string_view bytes);

// Length in bytes of the code point (or ill-formed subpart) that starts at `pos`; 0 at the end.
size_t SequenceLength(std::string_view bytes, size_t pos);

}  // namespace Common::Utils::Utf8
