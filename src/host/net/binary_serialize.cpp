/*
 * Holds the parts of the binary save format that do not depend on the stored type: building the
 * path, moving bytes to and from disk, checking the envelope and logging failures. The Serialize
 * and Deserialize templates call FilePath first, then convert between the object and CBOR around
 * WriteBytes or ReadBytes. No state is kept between calls.
 */
#include "host/net/binary_serialize.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "engine/core/application.h"
#include "engine/core/atomic_file_writer.h"

namespace Common::Template {

namespace {

// Searching goes on behind the inserted text, so a replacement is not itself replaced. `from` must
// not be empty, as it would match forever.
void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
  size_t pos = 0;
  while ((pos = s.find(from, pos)) != std::string::npos) {
    s.replace(pos, from.size(), to);
    pos += to.size();
  }
}

}  // namespace

void BinarySerialize::FormatPath(std::string& path, std::string& name) {
  // Doubles go first; the other way round, each pair would become "//" instead of one "/".
  ReplaceAll(path, "\\\\", "/");
  ReplaceAll(path, "\\", "/");
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    name = path;
    path.clear();
  } else {
    // The name is taken before the path is cut: "save/slot/a.bin" gives "/a.bin" and "save/slot".
    name = path.substr(slash);
    path = path.substr(0, slash);
  }
}

std::string BinarySerialize::FilePath(const std::string& path) {
  std::string folderPart = path;
  std::string name;
  FormatPath(folderPart, name);
  const std::string folder = engine::Application::DataFolder() + "/" + folderPart;
  std::error_code ec;
  // With an error code the call does not throw; if the folder could not be made, reading fails
  // later, in ReadBytes.
  std::filesystem::create_directories(folder, ec);
  // No separator is added: the name brings its own slash, or the folder part is empty and the
  // folder already ends in "/".
  return folder + name;
}

void BinarySerialize::WriteBytes(const std::string& file, const std::vector<uint8_t>& bytes) {
  engine::AtomicFileWriter writer(file);
  // An exception here leaves Commit uncalled.
  writer.Write(bytes.data(), bytes.size());
  writer.Commit();
}

std::vector<uint8_t> BinarySerialize::ReadBytes(const std::string& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "cannot open " + file);
  std::vector<uint8_t> out;
  uint8_t buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      // close may overwrite errno, so the cause is saved first.
      const int err = errno;
      ::close(fd);
      throw std::system_error(err, std::generic_category(), "cannot read " + file);
    }
    if (n == 0) break;
    out.insert(out.end(), buffer, buffer + n);
  }
  ::close(fd);
  return out;
}

std::string BinarySerialize::CheckEnvelope(const nlohmann::json& doc) {
  // The object test must come first, because value() throws a JSON type error of its own on
  // anything else.
  if (!doc.is_object() || doc.value("format", std::string()) != kFormat) {
    throw std::runtime_error("not a binary serialisation file");
  }
  if (doc.value("version", 0) != kVersion) throw std::runtime_error("unknown binary serialisation version");
  if (!doc.contains("type") || !doc["type"].is_string() || !doc.contains("data")) {
    throw std::runtime_error("binary serialisation file without type or data");
  }
  return doc["type"].get<std::string>();
}

void BinarySerialize::ReportFailure(bool saving, const char* message) {
  engine::Log::Error(std::string(saving ? "序列化失败原因是: " : "反序列化失败原因是: ") + message);
}

}  // namespace Common::Template
