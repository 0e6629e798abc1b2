/*
 * Turns AtomicFileWriter's exceptions into a bool and a message for the caller.
 */
#include "engine/core/atomic_file.h"

#include <exception>
#include <filesystem>

#include "engine/core/atomic_file_writer.h"

namespace engine {

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error) {
  try {
    std::error_code ec;
    // A failure here is not reported through ec; the writer's constructor needs the folder and
    // throws when it is missing.
    if (auto parent = std::filesystem::path(path).parent_path(); !parent.empty()) std::filesystem::create_directories(parent, ec);
    AtomicFileWriter writer(path);
    writer.Write(bytes.data(), bytes.size());
    writer.Commit();
    return true;
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
}

}  // namespace engine
