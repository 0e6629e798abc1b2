#pragma once
// Saving and loading one object to a file under the persistent data folder, in a self-describing binary
// form: CBOR (RFC 8949) of the map {"format": "hearth-binary", "version": 1, "type": TAG, "data": VALUE},
// VALUE being the object converted with nlohmann::json (to_json / from_json) and TAG the type's name
// (BinaryTypeName, by default the C++ ABI's name of the type). Loading checks the tag first, so loading as
// another type raises SerializationTypeError.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/log.h"

namespace Common::Template {

// A stored object of another type than the one asked for.
class SerializationTypeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The tag written for a type; specialise it to keep files readable across renames of the C++ type.
template <typename T>
struct BinaryTypeName {
  static std::string Get() { return typeid(T).name(); }
};

class BinarySerialize {
 public:
  // Both by reference. Replaces every double backslash and then every single backslash in `path` with "/".
  // Without a "/", `name` becomes the whole path and `path` empty; otherwise `name` becomes the part from
  // the last "/" (the slash included) and `path` the part before it.
  static void FormatPath(std::string& path, std::string& name);

  // The file of a path: the persistent data folder + "/" + the folder part (created if missing), followed
  // directly by the name part.
  static std::string FilePath(const std::string& path);

  // Logs "Binary Serialize file {0}", then writes the file (a new file replaces the old one whole). A
  // conversion or write failure logs "序列化失败原因是: " + its message and is thrown again.
  template <typename T>
  static void Serialize(const std::string& path, const T& data) {
    const std::string file = FilePath(path);
    engine::Log::InfoFormat("Binary Serialize file {0}", file);
    try {
      nlohmann::json doc = nlohmann::json::object();
      doc["format"] = kFormat;
      doc["version"] = kVersion;
      doc["type"] = BinaryTypeName<T>::Get();
      doc["data"] = data;
      WriteBytes(file, nlohmann::json::to_cbor(doc));
    } catch (const std::exception& e) {
      ReportFailure(true, e.what());
      throw;
    }
  }

  // Logs "Binary Deserialize file {0}" and reads the object back. A file that cannot be opened throws
  // std::system_error; a damaged file or a failed conversion logs "反序列化失败原因是: " + its message and
  // is thrown again; an object of another type throws SerializationTypeError.
  template <typename T>
  static T Deserialize(const std::string& path) {
    const std::string file = FilePath(path);
    engine::Log::InfoFormat("Binary Deserialize file {0}", file);
    const std::vector<uint8_t> bytes = ReadBytes(file);
    nlohmann::json doc;
    std::string stored;
    try {
      doc = nlohmann::json::from_cbor(bytes);
      stored = CheckEnvelope(doc);
    } catch (const std::exception& e) {
      ReportFailure(false, e.what());
      throw;
    }
    const std::string wanted = BinaryTypeName<T>::Get();
    if (stored != wanted) {
      throw SerializationTypeError("the file " + file + " holds an object of type " + stored + ", not " + wanted);
    }
    try {
      return doc["data"].get<T>();
    } catch (const std::exception& e) {
      ReportFailure(false, e.what());
      throw;
    }
  }

 private:
  static constexpr const char* kFormat = "hearth-binary";
  static constexpr int kVersion = 1;
  static void WriteBytes(const std::string& file, const std::vector<uint8_t>& bytes);
  static std::vector<uint8_t> ReadBytes(const std::string& file);
  // Checks format and version and returns the stored type tag; throws std::runtime_error.
  static std::string CheckEnvelope(const nlohmann::json& doc);
  static void ReportFailure(bool saving, const char* message);
};

}  // namespace Common::Template
