// The "sproto.core" Lua module: protocol objects from a binary schema bundle, and encode / decode of
// Lua tables in the wire format. The encoder and decoder frames hold only trivially destructible
// state and write into a buffer owned by a Lua userdata, so a Lua error (a bad value, a script's
// __index) unwinds through them without leaking or skipping a destructor.
#include <lua.hpp>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "engine/lua/modules/sproto_schema.h"
#include "engine/lua/native_modules.h"

namespace engine::lua {
namespace {

using sproto::Field;
using sproto::FieldType;
using sproto::Schema;
using sproto::Type;

constexpr const char* kProtoMeta = "sproto.proto";
constexpr const char* kTypeMeta = "sproto.type";
constexpr const char* kSavedKey = "sproto.saved";
// Counted from 0 at the outermost message, for encoding and decoding alike: levels 0 to 63 pass
// and a struct at level 64 raises an error.
constexpr int kMaxDepth = 64;
// The range messages in SaveProto and LoadProto spell out "0 to 15", so they must change together
// with this.
constexpr int kSavedSlots = 16;

struct ProtoBox {
  // Null once DeleteProto has run; the box itself stays until Lua collects it.
  std::shared_ptr<const Schema> schema;
};

struct TypeBox {
  std::shared_ptr<const Schema> schema;  // keeps the schema alive while the type is referenced
  // Position in schema->types, meaningful only together with the schema held beside it.
  int index;
};

void PushProto(lua_State* L, std::shared_ptr<const Schema> schema) {
  void* p = lua_newuserdata(L, sizeof(ProtoBox));
  // The box is constructed before it gets its metatable, so __gc cannot run on raw memory.
  new (p) ProtoBox{std::move(schema)};
  luaL_setmetatable(L, kProtoMeta);
}

void PushType(lua_State* L, const std::shared_ptr<const Schema>& schema, int index) {
  void* p = lua_newuserdata(L, sizeof(TypeBox));
  new (p) TypeBox{schema, index};
  luaL_setmetatable(L, kTypeMeta);
}

// The reference borrows from the box: it holds while the box stays on the stack and is not
// deleted.
const Schema& CheckProto(lua_State* L, int idx) {
  auto* box = static_cast<ProtoBox*>(luaL_checkudata(L, idx, kProtoMeta));
  if (!box->schema) luaL_argerror(L, idx, "the sproto object was deleted");
  return *box->schema;
}

// Accepts a deleted box as well, so that DeleteProto can be called twice. Callers that need the
// schema test it themselves.
ProtoBox& CheckProtoBox(lua_State* L, int idx) {
  return *static_cast<ProtoBox*>(luaL_checkudata(L, idx, kProtoMeta));
}

// Needs no test for a deleted schema, because DeleteProto resets the pointer in a ProtoBox and
// leaves a TypeBox's share alone.
TypeBox& CheckType(lua_State* L, int idx) {
  return *static_cast<TypeBox*>(luaL_checkudata(L, idx, kTypeMeta));
}

int ProtoGc(lua_State* L) {
  static_cast<ProtoBox*>(lua_touserdata(L, 1))->~ProtoBox();
  return 0;
}

int TypeGc(lua_State* L) {
  static_cast<TypeBox*>(lua_touserdata(L, 1))->~TypeBox();
  return 0;
}

int ProtoToString(lua_State* L) {
  auto* box = static_cast<ProtoBox*>(lua_touserdata(L, 1));
  if (!box->schema) lua_pushliteral(L, "sproto (deleted)");
  else lua_pushfstring(L, "sproto: %d types, %d protocols", static_cast<int>(box->schema->types.size()),
                       static_cast<int>(box->schema->protocols.size()));
  return 1;
}

int TypeToString(lua_State* L) {
  auto* box = static_cast<TypeBox*>(lua_touserdata(L, 1));
  lua_pushfstring(L, "sproto type %s", box->schema->types[box->index].name.c_str());
  return 1;
}

// ---------------------------------------------------------------------------------------------------
// Output buffer: its bytes live in a userdata at a fixed stack slot, replaced when it grows.

struct Buffer {
  lua_State* L;
  int slot;
  // Points into the userdata at slot and changes when Reserve grows the buffer. Code that writes
  // in between must therefore remember offsets, not pointers.
  uint8_t* data;
  size_t size;
  size_t capacity;

  // Makes room for extra more bytes without changing size. Capacity doubles, or goes straight to
  // the need if that is larger: at capacity 256 and size 250, asking for 20 gives 512, asking for
  // 1000 gives 1250.
  void Reserve(size_t extra) {
    if (capacity - size >= extra) return;
    size_t next = capacity * 2;
    if (next < size + extra) next = size + extra;
    if (next < 256) next = 256;
    auto* bytes = static_cast<uint8_t*>(lua_newuserdata(L, next));
    if (size) std::memcpy(bytes, data, size);
    // The old userdata stays in its slot until its bytes are copied, so the collector cannot free
    // it too early. The replacement also pops the new one, leaving the stack height unchanged for
    // the encoder.
    lua_replace(L, slot);
    data = bytes;
    capacity = next;
  }
  void PutU8(uint8_t v) {
    Reserve(1);
    data[size++] = v;
  }
  // Overwrites two bytes, low byte first, without reserving: the place must already lie within the
  // capacity. 0x0102 is stored as 02 01.
  void PutU16At(size_t at, uint32_t v) {
    data[at] = static_cast<uint8_t>(v);
    data[at + 1] = static_cast<uint8_t>(v >> 8);
  }
  void PutU32At(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) data[at + i] = static_cast<uint8_t>(v >> (8 * i));
  }
  void PutU32(uint32_t v) {
    Reserve(4);
    PutU32At(size, v);
    size += 4;
  }
  void PutU64(uint64_t v) {
    Reserve(8);
    for (int i = 0; i < 8; ++i) data[size + i] = static_cast<uint8_t>(v >> (8 * i));
    size += 8;
  }
  void Put(const void* bytes, size_t n) {
    Reserve(n);
    if (n) std::memcpy(data + size, bytes, n);
    size += n;
  }
  // A 32-bit length placeholder; returns where the chunk's bytes start.
  size_t OpenChunk() {
    PutU32(0);
    return size;
  }
  // Fills in the placeholder that OpenChunk left just before start. With start 104 and size 110,
  // the length 6 goes to offsets 100 to 103. Chunks may nest, since each caller keeps its own
  // start.
  void CloseChunk(size_t start) {
    const size_t n = size - start;
    if (n > 0xffffffffu) luaL_error(L, "sproto encode: a field is larger than 4 GiB");
    PutU32At(start - 4, static_cast<uint32_t>(n));
  }
};

void InitBuffer(lua_State* L, Buffer& b) {
  // The nil claims the stack slot that Reserve later replaces with the userdata. The caller must
  // not pop it while the buffer is in use.
  lua_pushnil(L);
  b = Buffer{L, lua_gettop(L), nullptr, 0, 0};
  b.Reserve(256);
}

// ---------------------------------------------------------------------------------------------------
// Encoding

struct EncodeContext {
  lua_State* L;
  const Schema* schema;
  Buffer* out;
};

void EncodeStruct(EncodeContext& c, int typeIndex, int table, int depth);

// valueIdx must still be on the stack, as the message names the type of the value found there.
[[noreturn]] void FieldError(lua_State* L, const Type& t, const Field& f, const char* expected, int valueIdx) {
  luaL_error(L, "sproto encode: %s.%s must be %s, not %s", t.name.c_str(), f.name.c_str(), expected,
             luaL_typename(L, valueIdx));
  // luaL_error does not return, but its declaration does not tell the compiler so.
  __builtin_unreachable();
}

// Gives the integer to send. A decimal field is scaled and rounded first: 1.25 with a decimal of
// 100 becomes 125, which PushInteger divides again when decoding.
lua_Integer ToInteger(lua_State* L, const Type& t, const Field& f, int idx) {
  if (f.decimal) {
    int isNumber = 0;
    const lua_Number n = lua_tonumberx(L, idx, &isNumber);
    if (!isNumber) FieldError(L, t, f, "a number", idx);
    const double scaled = std::round(n * static_cast<double>(f.decimal));
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // refused too. The upper bound is excluded because it is 2^63, one more than the largest
    // lua_Integer.
    if (!(scaled >= -9.2233720368547758e18 && scaled < 9.2233720368547758e18))
      luaL_error(L, "sproto encode: %s.%s is out of the integer range", t.name.c_str(), f.name.c_str());
    return static_cast<lua_Integer>(scaled);
  }
  int isInteger = 0;
  // Takes 3, 3.0 and the string "3", but not 3.5.
  const lua_Integer v = lua_tointegerx(L, idx, &isInteger);
  if (!isInteger) FieldError(L, t, f, "an integer", idx);
  return v;
}

bool FitsInt32(lua_Integer v) { return v >= INT32_MIN && v <= INT32_MAX; }

// Writes a 32-bit length and then the bytes, so "hi" becomes 02 00 00 00 68 69. A number is
// accepted and turned into text in its stack slot; callers pass a fetched copy, so the script's
// table keeps its number.
void EncodeString(EncodeContext& c, const Type& t, const Field& f, int idx) {
  if (lua_type(c.L, idx) != LUA_TSTRING && lua_type(c.L, idx) != LUA_TNUMBER) FieldError(c.L, t, f, "a string", idx);
  size_t len = 0;
  const char* s = lua_tolstring(c.L, idx, &len);
  if (len > 0xffffffffu) luaL_error(c.L, "sproto encode: %s.%s is larger than 4 GiB", t.name.c_str(), f.name.c_str());
  c.out->PutU32(static_cast<uint32_t>(len));
  c.out->Put(s, len);
}

double ToDouble(lua_State* L, const Type& t, const Field& f, int idx) {
  int isNumber = 0;
  const lua_Number n = lua_tonumberx(L, idx, &isNumber);
  // The type test also refuses numeric strings, which lua_tonumberx would convert and which
  // ToInteger accepts.
  if (!isNumber || lua_type(L, idx) != LUA_TNUMBER) FieldError(L, t, f, "a number", idx);
  return n;
}

void PutDouble(Buffer& b, double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  b.PutU64(bits);
}

// Writes one array element as a chunk of its own. t and f are the type and field that own the
// array and serve just the error message; the element's type is f.structType.
void EncodeElementStruct(EncodeContext& c, const Field& f, int idx, int depth, const Type& t) {
  if (lua_type(c.L, idx) != LUA_TTABLE) FieldError(c.L, t, f, "a table of structs", idx);
  const size_t start = c.out->OpenChunk();
  EncodeStruct(c, f.structType, idx, depth + 1);
  c.out->CloseChunk(start);
}

// The array's chunk bytes (without the length, which the caller writes around it).
void EncodeArray(EncodeContext& c, const Type& t, const Field& f, int array, int depth) {
  lua_State* L = c.L;
  Buffer& out = *c.out;
  // Arrays with a key field are walked with lua_next, so whatever keys the table has are visited
  // and the order of elements in the output is not fixed. The other arrays below go by position.
  if (f.type == FieldType::Struct && f.keyTag >= 0) {
    const Type& element = c.schema->types[f.structType];
    lua_pushnil(L);
    while (lua_next(L, array)) {
      const int value = lua_gettop(L);
      if (f.map) {
        // key -> value becomes an element struct of the two fields
        lua_createtable(L, 0, 2);
        // The key is copied because lua_next needs the original, still at value - 1, to find the
        // next entry.
        lua_pushvalue(L, value - 1);
        lua_setfield(L, -2, element.fields[f.keyField].name.c_str());
        lua_pushvalue(L, value);
        lua_setfield(L, -2, element.fields[f.valueField].name.c_str());
        const size_t start = out.OpenChunk();
        EncodeStruct(c, f.structType, lua_gettop(L), depth + 1);
        out.CloseChunk(start);
        lua_pop(L, 1);
      } else {
        // An element without its key could not be placed again when decoded.
        if (lua_type(L, value) == LUA_TTABLE) {
          const bool missing = lua_getfield(L, value, element.fields[f.keyField].name.c_str()) == LUA_TNIL;
          lua_pop(L, 1);
          if (missing)
            luaL_error(L, "sproto encode: %s.%s: an element has no %s", t.name.c_str(), f.name.c_str(),
                       element.fields[f.keyField].name.c_str());
        }
        EncodeElementStruct(c, f, value, depth, t);
      }
      // Drops the value but keeps the key, from which lua_next continues.
      lua_pop(L, 1);
    }
    return;
  }
  lua_Integer n = 0;
  // The length is the run of entries before the first nil, so {1, 2, nil, 4} sends two elements.
  // These reads are raw, while the fields of a struct are read through __index.
  while (lua_rawgeti(L, array, n + 1) != LUA_TNIL) {
    lua_pop(L, 1);
    ++n;
  }
  lua_pop(L, 1);
  switch (f.type) {
    case FieldType::Integer: {
      // An empty array writes not even the width byte. Its chunk has length 0, which PushArray
      // reads back as an empty table.
      if (n == 0) return;
      bool wide = false;
      // All elements share one width, so a single value outside 32 bits makes the whole array 8
      // bytes wide. {1, 70000} gives the width byte 4 and 8 data bytes, 9 in all; {1, 2^40} gives
      // 17. The scan stops at the first wide value, and the loop below checks the rest as it
      // writes them.
      for (lua_Integer i = 1; i <= n && !wide; ++i) {
        lua_rawgeti(L, array, i);
        wide = !FitsInt32(ToInteger(L, t, f, -1));
        lua_pop(L, 1);
      }
      out.PutU8(wide ? 8 : 4);
      for (lua_Integer i = 1; i <= n; ++i) {
        lua_rawgeti(L, array, i);
        const lua_Integer v = ToInteger(L, t, f, -1);
        lua_pop(L, 1);
        if (wide) out.PutU64(static_cast<uint64_t>(v));
        else out.PutU32(static_cast<uint32_t>(v));
      }
      return;
    }
    // Booleans take one byte each and have no width byte, so the chunk length is the element
    // count.
    case FieldType::Boolean:
      for (lua_Integer i = 1; i <= n; ++i) {
        lua_rawgeti(L, array, i);
        if (lua_type(L, -1) != LUA_TBOOLEAN) FieldError(L, t, f, "a table of booleans", -1);
        out.PutU8(lua_toboolean(L, -1) ? 1 : 0);
        lua_pop(L, 1);
      }
      return;
    case FieldType::Double:
      if (n == 0) return;
      // The same layout as an integer array, with the width fixed at 8.
      out.PutU8(8);
      for (lua_Integer i = 1; i <= n; ++i) {
        lua_rawgeti(L, array, i);
        PutDouble(out, ToDouble(L, t, f, -1));
        lua_pop(L, 1);
      }
      return;
    case FieldType::String:
      for (lua_Integer i = 1; i <= n; ++i) {
        lua_rawgeti(L, array, i);
        EncodeString(c, t, f, lua_gettop(L));
        lua_pop(L, 1);
      }
      return;
    case FieldType::Struct:
      for (lua_Integer i = 1; i <= n; ++i) {
        lua_rawgeti(L, array, i);
        EncodeElementStruct(c, f, lua_gettop(L), depth, t);
        lua_pop(L, 1);
      }
      return;
  }
}

// Appends one struct: a 16-bit slot count, the 16-bit slots, then the data chunks in field order.
// A slot is an odd skip over absent tags, 0 for a value held in the data part, or an even number
// that carries a small value itself. With 5 at tag 0, nothing at tag 1 and true at tag 2, the
// slots are 12, 1 and 4, and the bytes are 03 00 0C 00 01 00 04 00.
void EncodeStruct(EncodeContext& c, int typeIndex, int table, int depth) {
  lua_State* L = c.L;
  if (depth >= kMaxDepth) luaL_error(L, "sproto encode: the table is too deep (more than %d levels)", kMaxDepth);
  // Every nesting level keeps values on the Lua stack while it recurses, so each one asks for its
  // own room.
  luaL_checkstack(L, 8, "sproto encode");
  const Type& t = c.schema->types[typeIndex];
  Buffer& out = *c.out;
  const size_t nf = t.fields.size();
  // Room for a skip before every field; closed up once the real count is known.
  const size_t headerMax = 2 + 4 * nf;
  // An offset and not a pointer, as the buffer can move while the fields are written.
  const size_t start = out.size;
  out.Reserve(headerMax);
  out.size += headerMax;
  const size_t dataStart = out.size;
  size_t count = 0;
  int lastTag = -1;
  // The skips are worked out from the previous tag, so the fields must come in ascending tag
  // order.
  for (const Field& f : t.fields) {
    lua_getfield(L, table, f.name.c_str());
    const int value = lua_gettop(L);
    // An absent field gets no slot. lastTag stays as it was, so the next field present covers the
    // hole with its skip.
    if (lua_isnil(L, value)) {
      lua_pop(L, 1);
      continue;
    }
    uint32_t descriptor = 0;  // 0: the value is a data chunk
    if (f.array) {
      if (lua_type(L, value) != LUA_TTABLE) FieldError(L, t, f, "a table", value);
      const size_t chunk = out.OpenChunk();
      EncodeArray(c, t, f, value, depth);
      out.CloseChunk(chunk);
    } else {
      switch (f.type) {
        case FieldType::Integer: {
          const lua_Integer v = ToInteger(L, t, f, value);
          // Small values travel in the slot as (v + 1) * 2, so 0 becomes 2 and 5 becomes 12; the +
          // 1 keeps 0 apart from the data marker. The largest, 0x7ffe, gives 0xfffe, while 0x7fff
          // would no longer fit 16 bits.
          if (v >= 0 && v < 0x7fff) {
            descriptor = static_cast<uint32_t>((v + 1) * 2);
          } else if (FitsInt32(v)) {
            // Negative values take this path too: -1 is the length 4 followed by FF FF FF FF, and
            // the decoder restores the sign.
            out.PutU32(4);
            out.PutU32(static_cast<uint32_t>(v));
          } else {
            out.PutU32(8);
            out.PutU64(static_cast<uint64_t>(v));
          }
          break;
        }
        case FieldType::Boolean:
          if (lua_type(L, value) != LUA_TBOOLEAN) FieldError(L, t, f, "a boolean", value);
          // The same coding as the integers 1 and 0: (1 + 1) * 2 is 4 and (0 + 1) * 2 is 2.
          descriptor = lua_toboolean(L, value) ? 4 : 2;
          break;
        case FieldType::Double:
          out.PutU32(8);
          PutDouble(out, ToDouble(L, t, f, value));
          break;
        case FieldType::String: EncodeString(c, t, f, value); break;
        case FieldType::Struct: {
          if (lua_type(L, value) != LUA_TTABLE) FieldError(L, t, f, "a table", value);
          const size_t chunk = out.OpenChunk();
          EncodeStruct(c, f.structType, value, depth + 1);
          out.CloseChunk(chunk);
          break;
        }
      }
    }
    lua_pop(L, 1);
    // The number of tags left out since the last field written. From tag 0 to tag 3 the gap is 2
    // and the skip is 3, odd and so distinct from a value slot. A field uses two slots at most,
    // which is what the 4 bytes per field in headerMax allow for.
    const int gap = f.tag - lastTag - 1;
    if (gap > 0) out.PutU16At(start + 2 + 2 * count++, static_cast<uint32_t>(2 * gap - 1));
    out.PutU16At(start + 2 + 2 * count++, descriptor);
    lastTag = f.tag;
  }
  // Counts slots, skips included, not fields.
  out.PutU16At(start, static_cast<uint32_t>(count));
  const size_t headerEnd = start + 2 + 2 * count;
  if (headerEnd != dataStart) {
    // Moves the data down against the real header; the ranges may overlap, hence memmove. Three
    // fields reserve 14 bytes, but with tags 0, 1 and 2 they need 8, so the data moves by 6.
    // Chunks store lengths and no positions, so they survive the move.
    std::memmove(out.data + headerEnd, out.data + dataStart, out.size - dataStart);
    out.size -= dataStart - headerEnd;
  }
}

// ---------------------------------------------------------------------------------------------------
// Decoding

struct DecodeContext {
  lua_State* L;
  const Schema* schema;
};

[[noreturn]] void DecodeError(lua_State* L, const Type& t, const char* what) {
  luaL_error(L, "sproto decode: %s in a message of type %s", what, t.name.c_str());
  __builtin_unreachable();
}

size_t DecodeStruct(DecodeContext& c, int typeIndex, const uint8_t* data, size_t size, int table, int depth);

// A decimal field comes back as a float even when it is whole: 200 with a decimal of 100 is 2.0.
void PushInteger(lua_State* L, const Field& f, int64_t v) {
  if (f.decimal) lua_pushnumber(L, static_cast<lua_Number>(v) / static_cast<lua_Number>(f.decimal));
  else lua_pushinteger(L, static_cast<lua_Integer>(v));
}

double ReadDouble(const uint8_t* p) {
  const uint64_t bits = sproto::ReadU64(p);
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

// Pushes a new table decoded from an element struct.
void PushStruct(DecodeContext& c, int typeIndex, const uint8_t* p, size_t n, int depth) {
  lua_newtable(c.L);
  // The depth is raised here, so callers pass their own level unchanged.
  DecodeStruct(c, typeIndex, p, n, lua_gettop(c.L), depth + 1);
}

// Reads the chunk that EncodeArray writes and leaves exactly one new table on the stack, which
// DecodeStruct then stores under the field's name.
void PushArray(DecodeContext& c, const Type& t, const Field& f, const uint8_t* p, size_t n, int depth) {
  lua_State* L = c.L;
  lua_newtable(L);
  const int result = lua_gettop(L);
  switch (f.type) {
    case FieldType::Integer:
    case FieldType::Double: {
      if (n == 0) return;
      const size_t width = p[0];
      // The width comes from the message and is checked before it is used as a divisor, so a width
      // of 0 ends in the error and not in a division by zero.
      const bool okWidth = f.type == FieldType::Double ? width == 8 : (width == 4 || width == 8);
      // After the width byte the rest must be whole elements: 9 bytes at width 4 are two numbers,
      // 10 bytes are an error.
      if (!okWidth || (n - 1) % width != 0) DecodeError(L, t, "a bad number array");
      const size_t count = (n - 1) / width;
      for (size_t i = 0; i < count; ++i) {
        const uint8_t* e = p + 1 + i * width;
        // Four-byte integers pass through int32_t so that FF FF FF FF becomes -1 and not
        // 4294967295.
        if (f.type == FieldType::Double) lua_pushnumber(L, ReadDouble(e));
        else PushInteger(L, f, width == 4 ? static_cast<int32_t>(sproto::ReadU32(e))
                                          : static_cast<int64_t>(sproto::ReadU64(e)));
        lua_rawseti(L, result, static_cast<lua_Integer>(i + 1));
      }
      return;
    }
    case FieldType::Boolean:
      for (size_t i = 0; i < n; ++i) {
        lua_pushboolean(L, p[i] != 0);
        lua_rawseti(L, result, static_cast<lua_Integer>(i + 1));
      }
      return;
    case FieldType::String:
    case FieldType::Struct: {
      size_t offset = 0;
      lua_Integer index = 0;
      while (offset < n) {
        // offset never exceeds n, so subtracting cannot wrap. Adding a length taken from the
        // message to offset could, where size_t has 32 bits.
        if (n - offset < 4) DecodeError(L, t, "a truncated array element");
        const uint32_t len = sproto::ReadU32(p + offset);
        if (n - offset - 4 < len) DecodeError(L, t, "a truncated array element");
        const uint8_t* e = p + offset + 4;
        offset += 4 + static_cast<size_t>(len);
        if (f.type == FieldType::String) {
          lua_pushlstring(L, reinterpret_cast<const char*>(e), len);
          lua_rawseti(L, result, ++index);
          continue;
        }
        PushStruct(c, f.structType, e, len, depth);
        const int element = lua_gettop(L);
        // Without a key field the elements are numbered from 1 in the order they arrive.
        if (f.keyTag < 0) {
          lua_rawseti(L, result, ++index);
          continue;
        }
        const Type& et = c.schema->types[f.structType];
        lua_getfield(L, element, et.fields[f.keyField].name.c_str());
        // nil cannot be a table key, so rawset would raise a less helpful error.
        if (lua_isnil(L, -1)) DecodeError(L, t, "a map element without its key");
        if (f.map) lua_getfield(L, element, et.fields[f.valueField].name.c_str());
        else lua_pushvalue(L, element);
        // Takes the key and the value, leaving the element for the pop below. If two elements have
        // the same key, the later one replaces the earlier.
        lua_rawset(L, result);
        lua_pop(L, 1);
      }
      return;
    }
  }
}

// Fills the given table with the fields found in the message and returns the bytes used. Fields
// missing from the message are not touched, so a table passed in by the script keeps its old
// values there.
size_t DecodeStruct(DecodeContext& c, int typeIndex, const uint8_t* data, size_t size, int table, int depth) {
  lua_State* L = c.L;
  const Type& t = c.schema->types[typeIndex];
  if (depth >= kMaxDepth) DecodeError(L, t, "nesting too deep");
  luaL_checkstack(L, 8, "sproto decode");
  sproto::MessageReader reader(data, size);
  if (!reader.Open()) DecodeError(L, t, "a truncated header");
  sproto::WireField w;
  while (reader.Next(w)) {
    const Field* f = t.FindTag(w.tag);
    if (!f) continue;  // a field of a newer schema
    if (f->array) {
      // An array needs a data chunk. An inline slot has none, so the message does not match the
      // schema.
      if (w.isInline) DecodeError(L, t, "an array held inline");
      PushArray(c, t, *f, w.data, w.size, depth);
    } else {
      switch (f->type) {
        case FieldType::Integer:
          if (w.isInline) PushInteger(L, *f, w.inlineValue);
          else if (w.size == 4) PushInteger(L, *f, static_cast<int32_t>(sproto::ReadU32(w.data)));
          else if (w.size == 8) PushInteger(L, *f, static_cast<int64_t>(sproto::ReadU64(w.data)));
          else DecodeError(L, t, "an integer of a bad size");
          break;
        case FieldType::Boolean:
          if (!w.isInline) DecodeError(L, t, "a boolean held as data");
          lua_pushboolean(L, w.inlineValue != 0);
          break;
        case FieldType::Double:
          if (w.isInline || w.size != 8) DecodeError(L, t, "a double of a bad size");
          lua_pushnumber(L, ReadDouble(w.data));
          break;
        case FieldType::String:
          if (w.isInline) DecodeError(L, t, "a string held inline");
          lua_pushlstring(L, reinterpret_cast<const char*>(w.data), w.size);
          break;
        case FieldType::Struct:
          if (w.isInline) DecodeError(L, t, "a struct held inline");
          PushStruct(c, f->structType, w.data, w.size, depth);
          break;
      }
    }
    lua_setfield(L, table, f->name.c_str());
  }
  // The loop also ends when the data part is cut short, so the flag is looked at afterwards.
  // Fields decoded before that point are already in the table when the error is raised.
  if (reader.damaged()) DecodeError(L, t, "a truncated data part");
  return reader.consumed();
}

// ---------------------------------------------------------------------------------------------------
// Lua functions

// A byte source: a string, or a full userdata and a size within it.
const uint8_t* CheckBytes(lua_State* L, int idx, size_t& size, int& next) {
  // Sets size to the number of bytes and next to the index of the argument after the source. The
  // pointer belongs to the Lua value, which must stay on the stack while the bytes are read.
  if (lua_type(L, idx) == LUA_TSTRING) {
    next = idx + 1;
    return reinterpret_cast<const uint8_t*>(lua_tolstring(L, idx, &size));
  }
  if (lua_type(L, idx) == LUA_TUSERDATA) {
    const lua_Integer n = luaL_checkinteger(L, idx + 1);
    // The negative test comes first, since the cast would turn -1 into a huge size.
    if (n < 0 || static_cast<size_t>(n) > lua_rawlen(L, idx)) luaL_argerror(L, idx + 1, "size beyond the userdata");
    size = static_cast<size_t>(n);
    next = idx + 2;
    return static_cast<const uint8_t*>(lua_touserdata(L, idx));
  }
  luaL_argerror(L, idx, "a string (or a userdata and a size) expected");
  return nullptr;
}

int NewProto(lua_State* L) {
  size_t size = 0;
  const char* bytes = luaL_checklstring(L, 1, &size);
  // Kept outside the block so that the schema and the error text are destroyed before the results
  // are arranged.
  bool ok;
  {
    auto schema = std::make_shared<Schema>();
    std::string error;
    ok = sproto::ParseSchema(reinterpret_cast<const uint8_t*>(bytes), size, *schema, error);
    if (ok) PushProto(L, std::move(schema));
    else lua_pushfstring(L, "invalid sproto schema: %s", error.c_str());
  }
  if (ok) return 1;
  lua_pushnil(L);
  // Puts nil below the message, giving the script nil and then the reason.
  lua_insert(L, -2);
  return 2;
}

int DeleteProto(lua_State* L) {
  // Gives up just this box's share. Types already queried and saved slots hold their own and go on
  // working.
  CheckProtoBox(L, 1).schema.reset();
  return 0;
}

int DumpProto(lua_State* L) {
  const Schema& schema = CheckProto(L, 1);
  {
    // The text is both printed and returned; its block ends before control goes back to Lua.
    const std::string text = schema.Dump();
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    lua_pushlstring(L, text.data(), text.size());
  }
  return 1;
}

int SaveProto(lua_State* L) {
  ProtoBox& box = CheckProtoBox(L, 1);
  if (!box.schema) return luaL_argerror(L, 1, "the sproto object was deleted");
  const lua_Integer index = luaL_checkinteger(L, 2);
  if (index < 0 || index >= kSavedSlots) return luaL_argerror(L, 2, "index out of range (0 to 15)");
  lua_getfield(L, LUA_REGISTRYINDEX, kSavedKey);
  // The slot gets a box of its own on the same schema, so deleting the script's object later does
  // not empty it. Saving to a used slot replaces its box.
  PushProto(L, box.schema);
  lua_rawseti(L, -2, index);
  return 0;
}

int LoadProto(lua_State* L) {
  const lua_Integer index = luaL_checkinteger(L, 1);
  if (index < 0 || index >= kSavedSlots) return luaL_argerror(L, 1, "index out of range (0 to 15)");
  lua_getfield(L, LUA_REGISTRYINDEX, kSavedKey);
  if (lua_rawgeti(L, -1, index) == LUA_TNIL) return luaL_error(L, "sproto %d was not saved", static_cast<int>(index));
  // Hands out a new box each time and not the one in the slot, so deleteproto on the result leaves
  // the slot usable.
  PushProto(L, static_cast<ProtoBox*>(lua_touserdata(L, -1))->schema);
  return 1;
}

int QueryType(lua_State* L) {
  auto& box = CheckProtoBox(L, 1);
  if (!box.schema) return luaL_argerror(L, 1, "the sproto object was deleted");
  size_t len = 0;
  const char* name = luaL_checklstring(L, 2, &len);
  const int index = box.schema->FindType(std::string_view(name, len));
  // An unknown name returns no value at all, rather than nil or an error.
  if (index < 0) return 0;
  PushType(L, box.schema, index);
  return 1;
}

// protocol(sp, name) -> tag, request, response; protocol(sp, tag) -> name, request, response.
// response is true for a protocol that confirms with an empty response.
int QueryProtocol(lua_State* L) {
  auto& box = CheckProtoBox(L, 1);
  if (!box.schema) return luaL_argerror(L, 1, "the sproto object was deleted");
  const sproto::Protocol* p = nullptr;
  // Only a real number is taken as a tag; the string "5" is looked up as a name.
  const bool byTag = lua_type(L, 2) == LUA_TNUMBER;
  if (byTag) {
    const lua_Integer tag = luaL_checkinteger(L, 2);
    // Checked before narrowing to int, where a large tag could otherwise match another protocol.
    if (tag >= 0 && tag <= INT32_MAX) p = box.schema->FindProtocol(static_cast<int>(tag));
  } else {
    size_t len = 0;
    const char* name = luaL_checklstring(L, 2, &len);
    p = box.schema->FindProtocol(std::string_view(name, len));
  }
  if (!p) return 0;
  if (byTag) lua_pushlstring(L, p->name.data(), p->name.size());
  else lua_pushinteger(L, p->tag);
  // A negative index means the protocol has no such type.
  if (p->request >= 0) PushType(L, box.schema, p->request);
  else lua_pushnil(L);
  if (p->response >= 0) PushType(L, box.schema, p->response);
  else if (p->confirm) lua_pushboolean(L, 1);
  else lua_pushnil(L);
  return 3;
}

int Encode(lua_State* L) {
  TypeBox& type = CheckType(L, 1);
  luaL_checktype(L, 2, LUA_TTABLE);
  // Drops extra arguments, so the buffer's slot is 3. The type at 1 stays put and keeps the schema
  // alive for the bare pointer in the context.
  lua_settop(L, 2);
  Buffer out;
  InitBuffer(L, out);
  EncodeContext c{L, type.schema.get(), &out};
  EncodeStruct(c, type.index, 2, 0);
  // Lua copies the bytes into the string, and the buffer userdata is left to the collector.
  lua_pushlstring(L, reinterpret_cast<const char*>(out.data), out.size);
  return 1;
}

// decode(type, bytes [, table]) or decode(type, userdata, size [, table]) -> table, bytes used.
int Decode(lua_State* L) {
  TypeBox& type = CheckType(L, 1);
  size_t size = 0;
  int next = 0;
  const uint8_t* bytes = CheckBytes(L, 2, size, next);
  // For a string source next is 3, for a userdata with its size it is 4. Anything there but a
  // table is ignored and a new one is made.
  if (lua_type(L, next) == LUA_TTABLE) {
    lua_settop(L, next);
  } else {
    lua_settop(L, next - 1);
    lua_newtable(L);
  }
  const int table = lua_gettop(L);
  DecodeContext c{L, type.schema.get()};
  const size_t used = DecodeStruct(c, type.index, bytes, size, table, 0);
  // Clears whatever lies above the table, so the results are the table and then the byte count.
  lua_settop(L, table);
  lua_pushinteger(L, static_cast<lua_Integer>(used));
  return 2;
}

// default(type) -> a table with every field at its zero value.
int Default(lua_State* L) {
  TypeBox& type = CheckType(L, 1);
  const Schema& schema = *type.schema;
  const Type& t = schema.types[type.index];
  lua_createtable(L, 0, static_cast<int>(t.fields.size()));
  for (const Field& f : t.fields) {
    if (f.array) {
      lua_newtable(L);
    } else {
      switch (f.type) {
        case FieldType::Integer:
          // A float, to match what PushInteger gives for a decimal field.
          if (f.decimal) lua_pushnumber(L, 0.0);
          else lua_pushinteger(L, 0);
          break;
        case FieldType::Boolean: lua_pushboolean(L, 0); break;
        case FieldType::Double: lua_pushnumber(L, 0.0); break;
        case FieldType::String: lua_pushliteral(L, ""); break;
        case FieldType::Struct:
          // A struct is not expanded; its table just names the type. A type that contains itself
          // therefore ends after one level.
          lua_createtable(L, 0, 1);
          lua_pushlstring(L, schema.types[f.structType].name.data(), schema.types[f.structType].name.size());
          lua_setfield(L, -2, "__type");
          break;
      }
    }
    lua_setfield(L, -2, f.name.c_str());
  }
  return 1;
}

int PackBytes(lua_State* L) {
  size_t size = 0;
  int next = 0;
  const uint8_t* bytes = CheckBytes(L, 1, size, next);
  {
    const std::string packed = sproto::Pack(bytes, size);
    lua_pushlstring(L, packed.data(), packed.size());
  }
  return 1;
}

int UnpackBytes(lua_State* L) {
  size_t size = 0;
  int next = 0;
  const uint8_t* bytes = CheckBytes(L, 1, size, next);
  bool ok;
  {
    std::string out;
    ok = sproto::Unpack(bytes, size, out);
    if (ok) lua_pushlstring(L, out.data(), out.size());
  }
  // Raised after the block, because the jump out of luaL_error could otherwise skip the destructor
  // of the output string.
  if (!ok) return luaL_error(L, "sproto unpack: the packed stream is truncated");
  return 1;
}

void NewMetatable(lua_State* L, const char* name, lua_CFunction gc, lua_CFunction toString) {
  // False when the name is already registered. The existing metatable is pushed even then, so the
  // pop below applies to both cases.
  if (luaL_newmetatable(L, name)) {
    lua_pushcfunction(L, gc);
    lua_setfield(L, -2, "__gc");
    lua_pushcfunction(L, toString);
    lua_setfield(L, -2, "__tostring");
    // getmetatable returns this false to scripts, which keeps them from getting at __gc and
    // calling it on a live box.
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");
  }
  lua_pop(L, 1);
}

}  // namespace

int OpenSprotoCore(lua_State* L) {
  NewMetatable(L, kProtoMeta, ProtoGc, ProtoToString);
  NewMetatable(L, kTypeMeta, TypeGc, TypeToString);
  // An existing table is kept, so opening the module again in the same Lua state does not lose
  // saved schemas.
  if (lua_getfield(L, LUA_REGISTRYINDEX, kSavedKey) != LUA_TTABLE) {
    lua_newtable(L);
    lua_setfield(L, LUA_REGISTRYINDEX, kSavedKey);
  }
  lua_pop(L, 1);
  const luaL_Reg functions[] = {
      {"newproto", NewProto},   {"deleteproto", DeleteProto}, {"dumpproto", DumpProto},
      {"saveproto", SaveProto}, {"loadproto", LoadProto},     {"querytype", QueryType},
      {"protocol", QueryProtocol}, {"encode", Encode},        {"decode", Decode},
      {"default", Default},     {"pack", PackBytes},          {"unpack", UnpackBytes},
      {nullptr, nullptr},
  };
  luaL_newlib(L, functions);
  return 1;
}

}  // namespace engine::lua
