#pragma once
// The cipher of the update-check traffic: the host's AES helper (AES-CBC, PKCS#7, standard Base64)
// with the build settings' key and initialisation vector.
#include <optional>
#include <string>
#include <string_view>

namespace hearth::serve {

std::string EncryptEnvelope(std::string_view json);
// The plain text of a Base64 cipher text ("+" turned into spaces by URL decoding is undone first); nothing
// when the text does not decode or decrypt.
std::optional<std::string> DecryptEnvelope(std::string_view base64);

}  // namespace hearth::serve
