/*
 * Parses a binary schema into a Schema of types and protocols, and looks entries up by name or
 * tag. MessageReader walks one encoded struct at a time, and the parse functions nest it: schema,
 * then types or protocols, then fields. Fields are first collected raw, because they refer to
 * types by index and that type may come later in the list. Once all types are read, each field is
 * resolved, each type's fields are sorted and checked, and map or array keys are tied to element
 * fields. Protocols are read last, against the final type count. The sorted order made here is
 * what the look-ups by tag depend on.
 */
#include "engine/lua/modules/sproto_schema.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace engine::lua::sproto {

// Tags are limited so that any gap can be written as one skip descriptor.
constexpr int kMaxTag = 0x7fff;

// Must succeed before Next is called, because Next reads descriptors without checking them against
// size_ again. The header is a 16-bit count and one 16-bit descriptor per entry, so three
// descriptors put the first data chunk at offset 8.
bool MessageReader::Open() {
  if (size_ < 2) return false;
  count_ = ReadU16(data_);
  offset_ = 2 + 2 * count_;
  if (size_ < offset_) return false;
  return true;
}

// Yields the next present field, with tags rising from call to call. After tag 4, the descriptors
// 3 and 0 give: 3 is odd, so tag_ goes to 5 and then 6 and nothing is returned; 0 then returns tag
// 7 with a data chunk. False means either the end or damage, so callers check damaged() after
// their loop.
bool MessageReader::Next(WireField& field) {
  while (index_ < count_) {
    const uint16_t v = ReadU16(data_ + 2 + 2 * index_);
    ++index_;
    ++tag_;
    if (v & 1) {  // skip (v + 1) / 2 tags, this descriptor's own included
      tag_ += v / 2;
      continue;
    }
    field.tag = tag_;
    // An even, nonzero descriptor carries the value itself, stored as (value + 1) * 2 to keep 0
    // free as the mark for a data chunk: 2 gives 0 and 12 gives 5. Negative numbers cannot be
    // inline.
    if (v != 0) {
      field.isInline = true;
      field.inlineValue = v / 2 - 1;
      field.data = nullptr;
      field.size = 0;
      return true;
    }
    // offset_ never passes size_, so these subtractions cannot wrap. Comparing the bytes left with
    // len also avoids adding a large len to an offset.
    if (size_ - offset_ < 4) {
      damaged_ = true;
      return false;
    }
    const uint32_t len = ReadU32(data_ + offset_);
    if (size_ - offset_ - 4 < len) {
      damaged_ = true;
      return false;
    }
    field.isInline = false;
    field.inlineValue = 0;
    // Points into the input buffer without copying, so the field is usable only as long as that
    // buffer lives.
    field.data = data_ + offset_ + 4;
    field.size = len;
    offset_ += 4 + static_cast<size_t>(len);
    return true;
  }
  return false;
}

const Field* Type::FindTag(int tag) const {
  // A baseTag of zero or more means the tags run without gaps, so the tag gives the index
  // directly: with base 3, tag 5 is fields[2]. Otherwise the binary search needs the fields sorted
  // by tag, as FinishType leaves them.
  if (baseTag >= 0) {
    const int i = tag - baseTag;
    return i >= 0 && i < static_cast<int>(fields.size()) ? &fields[i] : nullptr;
  }
  auto it = std::lower_bound(fields.begin(), fields.end(), tag, [](const Field& f, int t) { return f.tag < t; });
  return it != fields.end() && it->tag == tag ? &*it : nullptr;
}

int Schema::FindType(std::string_view name) const {
  // If several types share a name, the first one wins.
  for (size_t i = 0; i < types.size(); ++i)
    if (types[i].name == name) return static_cast<int>(i);
  return -1;
}

const Protocol* Schema::FindProtocol(std::string_view name) const {
  for (const auto& p : protocols)
    if (p.name == name) return &p;
  return nullptr;
}

const Protocol* Schema::FindProtocol(int tag) const {
  // Relies on ParseSchema having sorted the protocols by tag. The pointer returned goes into the
  // vector, so changing the vector can invalidate it.
  auto it = std::lower_bound(protocols.begin(), protocols.end(), tag,
                             [](const Protocol& p, int t) { return p.tag < t; });
  return it != protocols.end() && it->tag == tag ? &*it : nullptr;
}

namespace {

const char* TypeName(FieldType t) {
  switch (t) {
    case FieldType::Integer: return "integer";
    case FieldType::Boolean: return "boolean";
    case FieldType::String: return "string";
    case FieldType::Double: return "double";
    case FieldType::Struct: return "struct";
  }
  return "?";
}

// An integer field of the schema: inline, or a 4- or 8-byte data chunk.
bool ReadInteger(const WireField& f, int64_t& out) {
  if (f.isInline) {
    out = f.inlineValue;
    return true;
  }
  if (f.size == 4) {
    // The cast to int32_t extends the sign, so the four bytes of 0xffffffff become -1 and not
    // 4294967295.
    out = static_cast<int32_t>(ReadU32(f.data));
    return true;
  }
  if (f.size == 8) {
    out = static_cast<int64_t>(ReadU64(f.data));
    return true;
  }
  return false;
}

// Names only: a NUL byte would cut the name short where Lua looks fields up by C string.
bool ReadText(const WireField& f, std::string& out) {
  // The inline test must come first, since an inline field has a null data pointer. An empty chunk
  // is accepted as an empty string.
  if (f.isInline || std::memchr(f.data, 0, f.size) != nullptr) return false;
  out.assign(reinterpret_cast<const char*>(f.data), f.size);
  return true;
}

// Calls each(element bytes, size) for an array of structs: a sequence of (32-bit length, bytes).
template <typename Each>
bool ForEachElement(const WireField& f, Each&& each) {
  if (f.isInline) return false;
  size_t offset = 0;
  // An empty chunk is an empty list and succeeds. Elements must fill the chunk exactly: sizes 3
  // and 5 take 4 + 3 + 4 + 5 = 16 bytes, and one stray byte after them fails the length check.
  while (offset < f.size) {
    if (f.size - offset < 4) return false;
    const uint32_t len = ReadU32(f.data + offset);
    if (f.size - offset - 4 < len) return false;
    if (!each(f.data + offset + 4, static_cast<size_t>(len))) return false;
    offset += 4 + static_cast<size_t>(len);
  }
  return true;
}

// A field as read, before its type is known. typeOrExtra is a type index when no builtin is given,
// otherwise extra data for that builtin, so ResolveField can judge it only after the whole field
// and all types have been read.
struct RawField {
  Field field;
  bool hasBuiltin = false;
  int64_t builtin = -1;
  bool hasTypeOrExtra = false;
  int64_t typeOrExtra = 0;
  bool hasTag = false;
  bool hasMap = false;
};

// Checks each value on its own and leaves rules that span several values to ResolveField. Only the
// tag is required here.
bool ParseField(const uint8_t* data, size_t size, RawField& raw, std::string& error) {
  MessageReader r(data, size);
  if (!r.Open()) return (error = "truncated field"), false;
  WireField w;
  while (r.Next(w)) {
    int64_t v = 0;
    switch (w.tag) {
      case 0:
        if (!ReadText(w, raw.field.name)) return (error = "field name is not a string (or holds a NUL byte)"), false;
        break;
      case 1:
        if (!ReadInteger(w, raw.builtin)) return (error = "bad builtin type"), false;
        raw.hasBuiltin = true;
        break;
      case 2:
        if (!ReadInteger(w, raw.typeOrExtra)) return (error = "bad field type"), false;
        raw.hasTypeOrExtra = true;
        break;
      case 3:
        if (!ReadInteger(w, v) || v < 0 || v > kMaxTag) return (error = "bad field tag"), false;
        raw.field.tag = static_cast<int>(v);
        raw.hasTag = true;
        break;
      case 4:
        if (!ReadInteger(w, v)) return (error = "bad array flag"), false;
        raw.field.array = v != 0;
        break;
      case 5:
        if (!ReadInteger(w, v) || v < 0 || v > kMaxTag) return (error = "bad key tag"), false;
        raw.field.keyTag = static_cast<int>(v);
        break;
      case 6:
        if (!ReadInteger(w, v)) return (error = "bad map flag"), false;
        raw.hasMap = v != 0;
        break;
      default: break;  // later additions are ignored
    }
  }
  if (r.damaged()) return (error = "damaged field"), false;
  if (!raw.hasTag) return (error = "field '" + raw.field.name + "' has no tag"), false;
  return true;
}

bool ResolveField(RawField& raw, int typeCount, std::string& error) {
  Field& f = raw.field;
  // With a builtin, the extra value is a decimal scale for integers and a binary mark for strings;
  // booleans and doubles ignore it.
  if (raw.hasBuiltin) {
    switch (raw.builtin) {
      case 0:
        f.type = FieldType::Integer;
        if (raw.hasTypeOrExtra) {
          if (raw.typeOrExtra <= 0) return (error = "field '" + f.name + "' has a bad decimal scale"), false;
          f.decimal = raw.typeOrExtra;
        }
        break;
      case 1: f.type = FieldType::Boolean; break;
      case 2:
        f.type = FieldType::String;
        f.binary = raw.hasTypeOrExtra && raw.typeOrExtra == 1;
        break;
      case 3: f.type = FieldType::Double; break;
      default: return (error = "field '" + f.name + "' has an unknown builtin type"), false;
    }
  } else {
    // This range check is what lets ResolveKeys and Dump index the type list with structType
    // unchecked. An index equal to the current type is allowed, so a type may contain itself.
    if (!raw.hasTypeOrExtra || raw.typeOrExtra < 0 || raw.typeOrExtra >= typeCount)
      return (error = "field '" + f.name + "' refers to no type"), false;
    f.type = FieldType::Struct;
    f.structType = static_cast<int>(raw.typeOrExtra);
  }
  // ResolveKeys looks up the element type of any field with a key, so a key on anything but an
  // array of structs must be refused here.
  if (f.keyTag >= 0 && (!f.array || f.type != FieldType::Struct))
    return (error = "field '" + f.name + "' has a key but is not an array of structs"), false;
  f.map = raw.hasMap;
  if (f.map && f.keyTag < 0) return (error = "map field '" + f.name + "' has no key"), false;
  return true;
}

bool ParseType(const uint8_t* data, size_t size, Type& type, std::vector<RawField>& raws, std::string& error) {
  MessageReader r(data, size);
  if (!r.Open()) return (error = "truncated type"), false;
  WireField w;
  while (r.Next(w)) {
    if (w.tag == 0) {
      if (!ReadText(w, type.name)) return (error = "type name is not a string (or holds a NUL byte)"), false;
    } else if (w.tag == 1) {
      bool ok = ForEachElement(w, [&](const uint8_t* p, size_t n) {
        RawField raw;
        if (!ParseField(p, n, raw, error)) return false;
        raws.push_back(std::move(raw));
        return true;
      });
      if (!ok) {
        // ParseField leaves its own message, while a bad element length leaves none. The general
        // text is filled in only for the latter, which relies on error being empty on entry.
        if (error.empty()) error = "damaged field list";
        return false;
      }
    }
  }
  if (r.damaged()) return (error = "damaged type"), false;
  return true;
}

bool ParseProtocol(const uint8_t* data, size_t size, Protocol& p, int typeCount, std::string& error) {
  MessageReader r(data, size);
  if (!r.Open()) return (error = "truncated protocol"), false;
  WireField w;
  bool hasTag = false;
  while (r.Next(w)) {
    int64_t v = 0;
    switch (w.tag) {
      case 0:
        if (!ReadText(w, p.name)) return (error = "protocol name is not a string (or holds a NUL byte)"), false;
        break;
      case 1:
        // Protocol tags are bounded by int, not by kMaxTag, which limits field tags.
        if (!ReadInteger(w, v) || v < 0 || v > std::numeric_limits<int>::max())
          return (error = "bad protocol tag"), false;
        p.tag = static_cast<int>(v);
        hasTag = true;
        break;
      case 2:
      case 3:
        if (!ReadInteger(w, v) || v < 0 || v >= typeCount)
          return (error = "protocol '" + p.name + "' refers to no type"), false;
        (w.tag == 2 ? p.request : p.response) = static_cast<int>(v);
        break;
      case 4:
        if (!ReadInteger(w, v)) return (error = "bad confirm flag"), false;
        p.confirm = v != 0;
        break;
      default: break;
    }
  }
  if (r.damaged()) return (error = "damaged protocol"), false;
  if (!hasTag) return (error = "protocol '" + p.name + "' has no tag"), false;
  return true;
}

// Sorts a type's fields, rejects duplicate tags and names, finds its tag base, resolves map keys.
bool FinishType(Schema& schema, size_t index, std::string& error) {
  Type& t = schema.types[index];
  // Sorting brings equal tags next to each other, so the duplicate check compares neighbours only.
  // Names are in no order and need the pairwise loop.
  std::sort(t.fields.begin(), t.fields.end(), [](const Field& a, const Field& b) { return a.tag < b.tag; });
  for (size_t i = 1; i < t.fields.size(); ++i)
    if (t.fields[i].tag == t.fields[i - 1].tag)
      return (error = "type '" + t.name + "' has two fields with tag " + std::to_string(t.fields[i].tag)), false;
  for (size_t i = 0; i < t.fields.size(); ++i)
    for (size_t j = i + 1; j < t.fields.size(); ++j)
      if (t.fields[i].name == t.fields[j].name)
        return (error = "type '" + t.name + "' has two fields named '" + t.fields[i].name + "'"), false;
  // Tags 3, 4, 5 give base 3. With 3, 5 the second tag differs from the expected 4, so the base
  // becomes -1 and the loop ends.
  t.baseTag = t.fields.empty() ? -1 : t.fields.front().tag;
  for (size_t i = 0; i < t.fields.size() && t.baseTag >= 0; ++i)
    if (t.fields[i].tag != t.baseTag + static_cast<int>(i)) t.baseTag = -1;
  return true;
}

// Runs after FinishType has handled every type, because keyField is an index into the element's
// fields and a later sort would make it point at another field.
bool ResolveKeys(Schema& schema, std::string& error) {
  for (auto& t : schema.types)
    for (auto& f : t.fields) {
      if (f.keyTag < 0) continue;
      const Type& element = schema.types[f.structType];
      for (size_t i = 0; i < element.fields.size(); ++i)
        if (element.fields[i].tag == f.keyTag) f.keyField = static_cast<int>(i);
      if (f.keyField < 0)
        return (error = "key of '" + t.name + "." + f.name + "' is no field of '" + element.name + "'"), false;
      const Field& key = element.fields[f.keyField];
      if (key.array || key.type == FieldType::Struct)
        return (error = "key of '" + t.name + "." + f.name + "' must be a plain builtin field"), false;
      if (f.map) {
        if (element.fields.size() != 2)
          return (error = "map '" + t.name + "." + f.name + "' needs an element type of two fields"), false;
        // With exactly two fields, the one that is not the key is the value: key index 0 gives
        // value index 1, and the reverse.
        f.valueField = f.keyField == 0 ? 1 : 0;
      }
    }
  return true;
}

}  // namespace

// Builds into a local Schema and moves it to out only at the end, so a failed parse leaves out as
// it was and gives the reason in error.
bool ParseSchema(const uint8_t* data, size_t size, Schema& out, std::string& error) {
  Schema schema;
  std::vector<std::vector<RawField>> rawFields;
  MessageReader r(data, size);
  if (!r.Open()) return (error = "truncated schema header"), false;
  WireField w;
  WireField protocolsField;
  bool hasProtocols = false;
  while (r.Next(w)) {
    if (w.tag == 0) {
      bool ok = ForEachElement(w, [&](const uint8_t* p, size_t n) {
        // Both vectors grow together, so rawFields[i] always belongs to schema.types[i].
        schema.types.emplace_back();
        rawFields.emplace_back();
        return ParseType(p, n, schema.types.back(), rawFields.back(), error);
      });
      if (!ok) {
        if (error.empty()) error = "damaged type list";
        return false;
      }
    } else if (w.tag == 1) {
      // Only the view of the bytes is kept; the protocols are parsed once the types have passed
      // their checks.
      protocolsField = w;
      hasProtocols = true;
    }
  }
  if (r.damaged()) return (error = "damaged schema"), false;
  const int typeCount = static_cast<int>(schema.types.size());
  for (size_t i = 0; i < schema.types.size(); ++i) {
    for (auto& raw : rawFields[i]) {
      if (!ResolveField(raw, typeCount, error)) return false;
      schema.types[i].fields.push_back(std::move(raw.field));
    }
    if (!FinishType(schema, i, error)) return false;
  }
  if (!ResolveKeys(schema, error)) return false;
  if (hasProtocols) {
    bool ok = ForEachElement(protocolsField, [&](const uint8_t* p, size_t n) {
      Protocol proto;
      if (!ParseProtocol(p, n, proto, typeCount, error)) return false;
      schema.protocols.push_back(std::move(proto));
      return true;
    });
    if (!ok) {
      if (error.empty()) error = "damaged protocol list";
      return false;
    }
  }
  // Needed by the duplicate check below and by the binary search in FindProtocol.
  std::sort(schema.protocols.begin(), schema.protocols.end(),
            [](const Protocol& a, const Protocol& b) { return a.tag < b.tag; });
  for (size_t i = 1; i < schema.protocols.size(); ++i)
    if (schema.protocols[i].tag == schema.protocols[i - 1].tag)
      return (error = "two protocols with tag " + std::to_string(schema.protocols[i].tag)), false;
  out = std::move(schema);
  return true;
}

// Indexes types and fields without checks, so it expects a schema that ParseSchema accepted. An
// array of Item structs keyed by id prints as "items (3) *Item(key id)", indented.
std::string Schema::Dump() const {
  std::string s = "=== " + std::to_string(types.size()) + " types ===\n";
  for (const auto& t : types) {
    s += t.name + "\n";
    for (const auto& f : t.fields) {
      s += "    " + f.name + " (" + std::to_string(f.tag) + ") ";
      if (f.array) s += "*";
      s += f.type == FieldType::Struct ? types[f.structType].name : TypeName(f.type);
      if (f.decimal) s += "(decimal " + std::to_string(f.decimal) + ")";
      if (f.binary) s += "(binary)";
      if (f.keyField >= 0) {
        s += f.map ? "(map key " : "(key ";
        s += types[f.structType].fields[f.keyField].name + ")";
      }
      s += "\n";
    }
  }
  s += "=== " + std::to_string(protocols.size()) + " protocols ===\n";
  for (const auto& p : protocols) {
    s += "    " + p.name + " (" + std::to_string(p.tag) + ")";
    if (p.request >= 0) s += " request:" + types[p.request].name;
    // A response type takes precedence, so the confirm flag shows only when there is none.
    if (p.response >= 0) s += " response:" + types[p.response].name;
    else if (p.confirm) s += " response nil";
    s += "\n";
  }
  return s;
}

}  // namespace engine::lua::sproto
