#pragma once
// The protocol schema behind "sproto.core": the types and protocols of a binary schema bundle (the
// bundle is itself a message of the wire format), and the reader of that wire format.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine::lua::sproto {

enum class FieldType : uint8_t { Integer = 0, Boolean = 1, String = 2, Double = 3, Struct = 4 };

struct Field {
  std::string name;
  int tag = 0;
  FieldType type = FieldType::Integer;
  int structType = -1;   // index into Schema::types for Struct
  bool array = false;
  int keyTag = -1;       // arrays of structs: the element field whose value keys the Lua table
  bool map = false;      // two-field elements decoded as key -> value
  int64_t decimal = 0;   // integers: fixed-point scale (100 for two decimals); 0 = plain integer
  bool binary = false;   // strings: raw bytes (the same Lua string either way)
  int keyField = -1;     // resolved index of keyTag in the element type
  int valueField = -1;   // map: index of the other field in the element type
};

struct Type {
  std::string name;
  std::vector<Field> fields;  // ascending tags
  int baseTag = -1;           // fields' tags are baseTag, baseTag+1, ... when not -1

  const Field* FindTag(int tag) const;
};

struct Protocol {
  std::string name;
  int tag = 0;
  int request = -1;   // type index or -1
  int response = -1;  // type index or -1
  bool confirm = false;  // an empty response is expected
};

struct Schema {
  std::vector<Type> types;
  std::vector<Protocol> protocols;  // ascending tags

  int FindType(std::string_view name) const;
  const Protocol* FindProtocol(std::string_view name) const;
  const Protocol* FindProtocol(int tag) const;
  // Human-readable listing of types and protocols.
  std::string Dump() const;
};

// Reads a schema bundle; false with a message when the bytes are not one.
bool ParseSchema(const uint8_t* data, size_t size, Schema& out, std::string& error);

// One field of a message as it is on the wire.
struct WireField {
  int tag = 0;
  bool isInline = false;
  uint32_t inlineValue = 0;       // the small integer in the header
  const uint8_t* data = nullptr;  // the data chunk otherwise
  uint32_t size = 0;
};

// Walks the fields of one message: header (field count, then 16-bit descriptors), then data chunks
// (32-bit length + bytes) for the fields not held inline.
class MessageReader {
 public:
  MessageReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  // False when the header is truncated.
  bool Open();
  // Next present field; false at the end or when the message is damaged (see damaged()).
  bool Next(WireField& field);
  bool damaged() const { return damaged_; }
  // Bytes of the message: header and every data chunk.
  size_t consumed() const { return offset_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t count_ = 0;
  size_t index_ = 0;
  size_t offset_ = 0;
  int tag_ = -1;
  bool damaged_ = false;
};

inline uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t ReadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
inline uint64_t ReadU64(const uint8_t* p) {
  return static_cast<uint64_t>(ReadU32(p)) | (static_cast<uint64_t>(ReadU32(p + 4)) << 32);
}

// Zero-packing: each 8-byte group becomes a bit mask of its non-zero bytes and those bytes; runs of
// (nearly) full groups are kept raw after 0xFF and a group count.
std::string Pack(const uint8_t* data, size_t size);
// False when the packed stream is truncated. The result is a multiple of 8 bytes.
bool Unpack(const uint8_t* data, size_t size, std::string& out);

}  // namespace engine::lua::sproto
