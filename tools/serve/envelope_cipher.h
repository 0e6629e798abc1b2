#pragma once
// The cipher of the update-check traffic: AES-256-CBC with PKCS#7 padding and standard Base64, keyed by
// the build settings' key and initialisation vector. Stands in for the host's AES helper; both functions
// are one-line forwards once that helper is in.
#include <optional>
#include <string>
#include <string_view>

namespace hearth::serve {

std::string EncryptEnvelope(std::string_view json);
// The plain text of a Base64 cipher text ("+" turned into spaces by URL decoding is undone first); nothing
// when the text does not decode or decrypt.
std::optional<std::string> DecryptEnvelope(std::string_view base64);

}  // namespace hearth::serve
