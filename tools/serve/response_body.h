#pragma once
// Puts a body on a response: a byte span of a file or a text, streamed in pieces, with the byte faults of
// a fault plan applied (cut short, or announced longer than sent).
#include <cstdint>
#include <filesystem>
#include <string>

#include "serve/fault_plan.h"

namespace httplib {
struct Response;
}

namespace hearth::serve {

void SetFileBody(httplib::Response& res, const std::filesystem::path& file, uint64_t offset, uint64_t length,
                 const std::string& contentType, const Fault* fault);
void SetTextBody(httplib::Response& res, std::string text, const std::string& contentType, const Fault* fault);

}  // namespace hearth::serve
