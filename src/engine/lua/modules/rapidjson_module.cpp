// The "rapidjson" Lua module: JSON text to Lua values and back, on the packaged rapidjson reader and
// writer. Decoding builds the Lua tables straight from the reader's events; encoding walks the Lua
// value with raw accesses only, so no script code runs and no Lua error can cut through C++ frames:
// errors are collected, the C++ objects go out of scope, and only then is the Lua error raised.
#include <lua.hpp>

#include <rapidjson/error/en.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/atomic_file.h"
#include "engine/lua/native_modules.h"

namespace engine::lua {
namespace {

constexpr int kMaxDepth = 1000;
constexpr const char* kObjectMeta = "rapidjson.object";
constexpr const char* kArrayMeta = "rapidjson.array";

// rapidjson.null: a function, so it is a unique value that is also callable (null() == null).
int Null(lua_State* L) {
  lua_pushcfunction(L, Null);
  return 1;
}

bool IsNull(lua_State* L, int idx) {
  switch (lua_type(L, idx)) {
    case LUA_TFUNCTION: return lua_tocfunction(L, idx) == Null;
    case LUA_TLIGHTUSERDATA: return lua_touserdata(L, idx) == nullptr;
    default: return false;
  }
}

// ---------------------------------------------------------------------------------------------------
// Decoding

// Well-formed UTF-8 (no overlongs, no surrogates, at most U+10FFFF); ASCII runs are checked 8 bytes at once.
bool IsUtf8(const char* text, size_t len) {
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  size_t i = 0;
  while (i < len) {
    if (len - i >= 8) {
      uint64_t word;
      std::memcpy(&word, s + i, 8);
      if ((word & 0x8080808080808080ull) == 0) {
        i += 8;
        continue;
      }
    }
    const unsigned c = s[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t n;
    unsigned lo = 0x80, hi = 0xbf;
    if (c >= 0xc2 && c <= 0xdf) n = 1;
    else if (c >= 0xe0 && c <= 0xef) {
      n = 2;
      if (c == 0xe0) lo = 0xa0;
      if (c == 0xed) hi = 0x9f;
    } else if (c >= 0xf0 && c <= 0xf4) {
      n = 3;
      if (c == 0xf0) lo = 0x90;
      if (c == 0xf4) hi = 0x8f;
    } else {
      return false;
    }
    if (len - i <= n) return false;
    if (s[i + 1] < lo || s[i + 1] > hi) return false;
    for (size_t k = 2; k <= n; ++k)
      if ((s[i + k] & 0xc0) != 0x80) return false;
    i += n + 1;
  }
  return true;
}


// Power of ten of a number text's leading digit (0 for zero): 2 for "123.4", -3 for "0.00123e0".
long DecimalExponent(const char* s, const char* end) {
  if (s < end && *s == '-') ++s;
  long intDigits = 0, leadingFracZeros = 0;
  bool nonZero = false;
  for (; s < end && *s >= '0' && *s <= '9'; ++s)
    if (*s != '0' || nonZero) {
      nonZero = true;
      ++intDigits;
    }
  if (s < end && *s == '.')
    for (++s; s < end && *s >= '0' && *s <= '9'; ++s)
      if (!nonZero) {
        if (*s == '0') ++leadingFracZeros;
        else nonZero = true;
      }
  if (!nonZero) return 0;
  long exponent = 0;
  if (s < end && (*s == 'e' || *s == 'E')) {
    ++s;
    const bool negative = s < end && *s == '-';
    if (s < end && (*s == '-' || *s == '+')) ++s;
    for (; s < end && *s >= '0' && *s <= '9'; ++s)
      if (exponent < 100000000) exponent = exponent * 10 + (*s - '0');
    if (negative) exponent = -exponent;
  }
  return (intDigits > 0 ? intDigits - 1 : -(leadingFracZeros + 1)) + exponent;
}

class TableBuilder {
 public:
  TableBuilder(lua_State* L, int objectMeta, int arrayMeta)
      : L_(L), objectMeta_(objectMeta), arrayMeta_(arrayMeta) {
    levels_.reserve(32);
    sizeHints_.reserve(32);
  }

  bool Null() {
    lua_pushcfunction(L_, engine::lua::Null);
    return Place();
  }
  bool Bool(bool b) {
    lua_pushboolean(L_, b);
    return Place();
  }
  // Numbers arrive through RawNumber only.
  bool Int(int) { return false; }
  bool Uint(unsigned) { return false; }
  bool Int64(int64_t) { return false; }
  bool Uint64(uint64_t) { return false; }
  bool Double(double) { return false; }
  // Numbers come as their text (the reader has checked the grammar) and are converted here: integers
  // that fit stay integers; the rest are converted with correct rounding, which the packaged reader's
  // own full-precision conversion does not manage for every input.
  bool RawNumber(const char* s, rapidjson::SizeType len, bool) {
    const char* end = s + len;
    bool integral = true;
    for (const char* p = s; p < end; ++p)
      if (*p == '.' || *p == 'e' || *p == 'E') {
        integral = false;
        break;
      }
    if (integral) {
      int64_t i = 0;
      if (std::from_chars(s, end, i).ec == std::errc()) {
        lua_pushinteger(L_, static_cast<lua_Integer>(i));
        return Place();
      }
    }
    double d = 0;
    const std::errc ec = std::from_chars(s, end, d).ec;
    if (ec == std::errc::result_out_of_range) {
      if (DecimalExponent(s, end) > 0) {
        numberTooBig_ = true;
        return false;
      }
      d = *s == '-' ? -0.0 : 0.0;  // below the smallest subnormal
    } else if (ec != std::errc()) {
      numberTooBig_ = true;
      return false;
    }
    lua_pushnumber(L_, d);
    return Place();
  }
  bool String(const char* s, rapidjson::SizeType len, bool) {
    if (!CheckSurrogates(s, len)) return false;
    lua_pushlstring(L_, s, len);
    return Place();
  }
  bool Key(const char* s, rapidjson::SizeType len, bool) {
    if (!CheckSurrogates(s, len)) return false;
    lua_pushlstring(L_, s, len);
    return true;
  }
  bool StartObject() { return Open(false); }
  bool EndObject(rapidjson::SizeType count) { return Close(count); }
  bool StartArray() { return Open(true); }
  bool EndArray(rapidjson::SizeType count) { return Close(count); }

  bool tooDeep() const { return tooDeep_; }
  bool loneSurrogate() const { return loneSurrogate_; }
  bool numberTooBig() const { return numberTooBig_; }

 private:
  struct Level {
    bool isArray;
    lua_Integer count;
  };

  // The reader turns an escaped low surrogate without its high half into the bytes of a surrogate,
  // which is no UTF-8; such bytes always start with 0xED, so most strings are passed by one memchr.
  bool CheckSurrogates(const char* s, size_t len) {
    if (!std::memchr(s, 0xed, len) || IsUtf8(s, len)) return true;
    loneSurrogate_ = true;
    return false;
  }

  bool Open(bool isArray) {
    const size_t depth = levels_.size();
    if (depth >= static_cast<size_t>(kMaxDepth) || !lua_checkstack(L_, 4)) {
      tooDeep_ = true;
      return false;
    }
    // Siblings tend to share a shape: size the table like the last one closed at this depth.
    if (sizeHints_.size() <= depth) sizeHints_.resize(depth + 1, 0);
    const int hint = sizeHints_[depth];
    if (isArray) lua_createtable(L_, hint, 0);
    else lua_createtable(L_, 0, hint);
    lua_pushvalue(L_, isArray ? arrayMeta_ : objectMeta_);
    lua_setmetatable(L_, -2);
    levels_.push_back({isArray, 0});
    return true;
  }

  bool Close(rapidjson::SizeType count) {
    levels_.pop_back();
    sizeHints_[levels_.size()] = count < 1024 ? static_cast<int>(count) : 1024;
    return Place();
  }

  // Stores the value on top into the open container, if any (the root stays on the stack).
  bool Place() {
    if (levels_.empty()) return true;
    Level& top = levels_.back();
    if (top.isArray) lua_rawseti(L_, -2, ++top.count);
    else lua_rawset(L_, -3);
    return true;
  }

  lua_State* L_;
  int objectMeta_;
  int arrayMeta_;
  std::vector<Level> levels_;
  std::vector<int> sizeHints_;
  bool tooDeep_ = false;
  bool loneSurrogate_ = false;
  bool numberTooBig_ = false;
};

// Decodes text into one Lua value on the stack; on failure pushes nil and the message instead.
void DecodeText(lua_State* L, const char* text, size_t size) {
  const int base = lua_gettop(L);
  luaL_getmetatable(L, kObjectMeta);
  luaL_getmetatable(L, kArrayMeta);
  // Parsed in place in a copy owned by Lua: strings are then handed over without an extra copy. The
  // reader's UTF-8 check takes all of a sequence's continuation bytes before judging them, so a text
  // ending inside a sequence is read up to three bytes past its end: the copy has zeros there.
  constexpr size_t kPadding = 4;
  auto* copy = static_cast<char*>(lua_newuserdata(L, size + kPadding));
  std::memcpy(copy, text, size);
  std::memset(copy + size, 0, kPadding);
  bool ok = false;
  {
    TableBuilder builder(L, base + 1, base + 2);
    rapidjson::Reader reader;
    rapidjson::InsituStringStream in(copy);
    constexpr unsigned kFlags =
        rapidjson::kParseInsituFlag | rapidjson::kParseValidateEncodingFlag | rapidjson::kParseNumbersAsStringsFlag;
    rapidjson::ParseResult result = reader.Parse<kFlags>(in, builder);
    char message[160];
    if (result) {
      if (in.Tell() == size) {
        ok = true;
      } else {
        std::snprintf(message, sizeof message, "unexpected NUL byte (at offset %zu)", in.Tell());
      }
    } else if (builder.numberTooBig()) {
      std::snprintf(message, sizeof message, "%s (at offset %zu)",
                    rapidjson::GetParseError_En(rapidjson::kParseErrorNumberTooBig), result.Offset());
    } else if (builder.loneSurrogate()) {
      std::snprintf(message, sizeof message, "a lone UTF-16 surrogate in a string (at offset %zu)", result.Offset());
    } else if (builder.tooDeep()) {
      std::snprintf(message, sizeof message, "nesting too deep: more than %d levels (at offset %zu)",
                    kMaxDepth, result.Offset());
    } else {
      std::snprintf(message, sizeof message, "%s (at offset %zu)",
                    rapidjson::GetParseError_En(result.Code()), result.Offset());
    }
    if (ok) {
      lua_replace(L, base + 1);
      lua_settop(L, base + 1);
    } else {
      lua_settop(L, base);
      lua_pushnil(L);
      lua_pushstring(L, message);
    }
  }
}

int Decode(lua_State* L) {
  size_t size = 0;
  const char* text = luaL_checklstring(L, 1, &size);
  lua_settop(L, 1);
  DecodeText(L, text, size);
  return lua_gettop(L) - 1;
}

// Pushes the file's bytes, or nil and a message.
void PushFileBytes(lua_State* L, const char* path) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) {
    lua_pushnil(L);
    lua_pushfstring(L, "cannot open %s: %s", path, std::strerror(errno));
    return;
  }
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  bool failed = false;
  for (;;) {
    char* chunk = luaL_prepbuffer(&b);
    size_t n = std::fread(chunk, 1, LUAL_BUFFERSIZE, f);
    luaL_addsize(&b, n);
    if (n < LUAL_BUFFERSIZE) {
      failed = std::ferror(f) != 0;
      break;
    }
  }
  std::fclose(f);
  luaL_pushresult(&b);
  if (failed) {
    lua_pop(L, 1);
    lua_pushnil(L);
    lua_pushfstring(L, "cannot read %s", path);
  }
}

int Load(lua_State* L) {
  const char* path = luaL_checkstring(L, 1);
  lua_settop(L, 1);
  PushFileBytes(L, path);
  if (lua_isnil(L, 2)) return 2;
  size_t size = 0;
  const char* text = lua_tolstring(L, 2, &size);
  DecodeText(L, text, size);
  return lua_gettop(L) - 2;
}

// ---------------------------------------------------------------------------------------------------
// Encoding

struct EncodeOptions {
  bool pretty = false;
  bool sortKeys = false;
  bool emptyTableAsArray = false;
};

EncodeOptions ReadOptions(lua_State* L, int idx) {
  EncodeOptions o;
  if (lua_isnoneornil(L, idx)) return o;
  luaL_checktype(L, idx, LUA_TTABLE);
  lua_getfield(L, idx, "pretty");
  o.pretty = lua_toboolean(L, -1);
  lua_getfield(L, idx, "sort_keys");
  o.sortKeys = lua_toboolean(L, -1);
  lua_getfield(L, idx, "empty_table_as_array");
  o.emptyTableAsArray = lua_toboolean(L, -1);
  lua_pop(L, 3);
  return o;
}

enum class TableKind { Array, Object, Auto };

TableKind MarkedKind(lua_State* L, int idx) {
  if (!lua_getmetatable(L, idx)) return TableKind::Auto;
  lua_pushliteral(L, "__jsontype");
  lua_rawget(L, -2);
  TableKind kind = TableKind::Auto;
  if (lua_type(L, -1) == LUA_TSTRING) {
    size_t len = 0;
    const char* s = lua_tolstring(L, -1, &len);
    if (std::string_view(s, len) == "array") kind = TableKind::Array;
    else if (std::string_view(s, len) == "object") kind = TableKind::Object;
  }
  lua_pop(L, 2);
  return kind;
}

// A table is an array when its keys are exactly the integers 1..n (n > 0). Returns n, or -1.
lua_Integer SequenceLength(lua_State* L, int idx) {
  lua_Integer count = 0, max = 0;
  lua_pushnil(L);
  while (lua_next(L, idx)) {
    lua_pop(L, 1);
    if (!lua_isinteger(L, -1)) {
      lua_pop(L, 1);
      return -1;
    }
    lua_Integer k = lua_tointeger(L, -1);
    if (k < 1) {
      lua_pop(L, 1);
      return -1;
    }
    max = std::max(max, k);
    ++count;
  }
  return count == max ? count : -1;
}

template <typename Writer>
class Encoder {
 public:
  Encoder(lua_State* L, Writer& writer, const EncodeOptions& options)
      : L_(L), writer_(writer), options_(options) {}

  bool Value(int idx, int depth) {
    switch (lua_type(L_, idx)) {
      case LUA_TNIL: return writer_.Null();
      case LUA_TBOOLEAN: return writer_.Bool(lua_toboolean(L_, idx));
      case LUA_TNUMBER: return Number(idx);
      case LUA_TSTRING: {
        size_t len = 0;
        const char* s = lua_tolstring(L_, idx, &len);
        if (len > 0xffffffffu) return Fail("a string longer than 4 GiB");
        if (!IsUtf8(s, len)) return Fail("invalid UTF-8 in a string");
        return writer_.String(s, static_cast<rapidjson::SizeType>(len));
      }
      case LUA_TTABLE: return Table(idx, depth);
      default:
        if (IsNull(L_, idx)) return writer_.Null();
        return Fail(std::string("cannot encode a value of type ") + luaL_typename(L_, idx));
    }
  }

  const std::string& error() const { return error_; }

 private:
  bool Fail(std::string message) {
    if (error_.empty()) error_ = std::move(message);
    return false;
  }

  bool Number(int idx) {
    if (lua_isinteger(L_, idx)) return writer_.Int64(lua_tointeger(L_, idx));
    const double d = lua_tonumber(L_, idx);
    if (!std::isfinite(d)) return Fail("cannot encode NaN or infinity");
    return writer_.Double(d);
  }

  bool Table(int idx, int depth) {
    if (depth >= kMaxDepth) return Fail("nesting too deep: more than " + std::to_string(kMaxDepth) + " levels");
    if (!lua_checkstack(L_, 6)) return Fail("out of Lua stack space");
    idx = lua_absindex(L_, idx);
    TableKind kind = MarkedKind(L_, idx);
    lua_Integer length = 0;
    if (kind == TableKind::Array) {
      length = static_cast<lua_Integer>(lua_rawlen(L_, idx));
    } else if (kind == TableKind::Auto) {
      length = SequenceLength(L_, idx);
      if (length > 0) kind = TableKind::Array;
      else if (length == 0 && options_.emptyTableAsArray) kind = TableKind::Array;
      else kind = TableKind::Object;
    }
    if (kind == TableKind::Array) {
      writer_.StartArray();
      for (lua_Integer i = 1; i <= length; ++i) {
        lua_rawgeti(L_, idx, i);
        const bool ok = Value(-1, depth + 1);
        lua_pop(L_, 1);
        if (!ok) return false;
      }
      return writer_.EndArray();
    }
    return options_.sortKeys ? SortedObject(idx, depth) : Object(idx, depth);
  }

  bool Key(int keyIdx) {
    if (lua_type(L_, keyIdx) != LUA_TSTRING)
      return Fail(std::string("object keys must be strings, not ") + luaL_typename(L_, keyIdx));
    size_t len = 0;
    const char* s = lua_tolstring(L_, keyIdx, &len);
    if (len > 0xffffffffu) return Fail("an object key longer than 4 GiB");
    if (!IsUtf8(s, len)) return Fail("invalid UTF-8 in an object key");
    return writer_.Key(s, static_cast<rapidjson::SizeType>(len));
  }

  bool Object(int idx, int depth) {
    writer_.StartObject();
    lua_pushnil(L_);
    while (lua_next(L_, idx)) {
      if (!Key(-2) || !Value(-1, depth + 1)) {
        lua_pop(L_, 2);
        return false;
      }
      lua_pop(L_, 1);
    }
    return writer_.EndObject();
  }

  bool SortedObject(int idx, int depth) {
    std::vector<std::string_view> keys;
    lua_pushnil(L_);
    while (lua_next(L_, idx)) {
      lua_pop(L_, 1);
      if (lua_type(L_, -1) != LUA_TSTRING) {
        std::string message = std::string("object keys must be strings, not ") + luaL_typename(L_, -1);
        lua_pop(L_, 1);
        return Fail(std::move(message));
      }
      size_t len = 0;
      const char* s = lua_tolstring(L_, -1, &len);
      keys.emplace_back(s, len);  // the table keeps the string alive
    }
    std::sort(keys.begin(), keys.end());
    writer_.StartObject();
    for (const auto& k : keys) {
      lua_pushlstring(L_, k.data(), k.size());
      if (!Key(-1)) {
        lua_pop(L_, 1);
        return false;
      }
      lua_rawget(L_, idx);
      const bool ok = Value(-1, depth + 1);
      lua_pop(L_, 1);
      if (!ok) return false;
    }
    return writer_.EndObject();
  }

  lua_State* L_;
  Writer& writer_;
  const EncodeOptions& options_;
  std::string error_;
};

// Encodes the value at idx; pushes the text (true) or the error message (false).
template <typename Writer, bool kPretty>
bool EncodeWith(lua_State* L, int idx, const EncodeOptions& options) {
  rapidjson::StringBuffer buffer;
  Writer writer(buffer, nullptr, 32);  // explicit: the packaged default argument does not compile here
  if constexpr (kPretty) writer.SetIndent(' ', 4);
  Encoder<Writer> encoder(L, writer, options);
  if (!encoder.Value(idx, 0)) {
    const std::string& e = encoder.error();
    lua_pushlstring(L, e.data(), e.size());
    return false;
  }
  lua_pushlstring(L, buffer.GetString(), buffer.GetSize());
  return true;
}

bool EncodeValue(lua_State* L, int idx, const EncodeOptions& options) {
  // Strings are checked for UTF-8 by the encoder itself: the packaged pretty writer drops write flags.
  using Plain = rapidjson::Writer<rapidjson::StringBuffer>;
  using Pretty = rapidjson::PrettyWriter<rapidjson::StringBuffer>;
  return options.pretty ? EncodeWith<Pretty, true>(L, idx, options) : EncodeWith<Plain, false>(L, idx, options);
}

int Encode(lua_State* L) {
  luaL_checkany(L, 1);
  const EncodeOptions options = ReadOptions(L, 2);
  if (!EncodeValue(L, 1, options)) return lua_error(L);
  return 1;
}

int Dump(lua_State* L) {
  luaL_checkany(L, 1);
  const char* path = luaL_checkstring(L, 2);
  const EncodeOptions options = ReadOptions(L, 3);
  if (!EncodeValue(L, 1, options)) return lua_error(L);
  size_t size = 0;
  const char* text = lua_tolstring(L, -1, &size);
  bool written;
  {
    std::string error;
    written = WriteFileAtomically(path, std::string_view(text, size), error);
    if (!written) lua_pushlstring(L, error.data(), error.size());
  }
  if (!written) {
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
  }
  lua_pushboolean(L, 1);
  return 1;
}

// rapidjson.object([t]) and rapidjson.array([t]): mark a table (a new one without argument).
int Mark(lua_State* L, const char* meta) {
  if (lua_isnoneornil(L, 1)) {
    lua_settop(L, 0);
    lua_createtable(L, 0, 0);
  } else {
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_settop(L, 1);
  }
  luaL_getmetatable(L, meta);
  lua_setmetatable(L, 1);
  return 1;
}

int MarkObject(lua_State* L) { return Mark(L, kObjectMeta); }
int MarkArray(lua_State* L) { return Mark(L, kArrayMeta); }

void NewMarker(lua_State* L, const char* meta, const char* kind) {
  if (luaL_newmetatable(L, meta)) {
    lua_pushstring(L, kind);
    lua_setfield(L, -2, "__jsontype");
  }
  lua_pop(L, 1);
}

}  // namespace

int OpenRapidjson(lua_State* L) {
  NewMarker(L, kObjectMeta, "object");
  NewMarker(L, kArrayMeta, "array");
  const luaL_Reg functions[] = {
      {"encode", Encode}, {"decode", Decode},        {"load", Load},
      {"dump", Dump},     {"object", MarkObject}, {"array", MarkArray},
      {nullptr, nullptr},
  };
  luaL_newlib(L, functions);
  lua_pushcfunction(L, Null);
  lua_setfield(L, -2, "null");
  return 1;
}

}  // namespace engine::lua
