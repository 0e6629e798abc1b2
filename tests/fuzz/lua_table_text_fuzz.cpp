// Fuzz target for the Lua-table text reader and writer: ParseFromString and ParseFromStringEx of any
// bytes (only the documented exceptions may leave them), a write of each result and a read back, and
// the comment stripper against std::regex on small inputs.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <regex>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "host/common/lua_data_table.h"
#include "host/common/lua_table_text_strip.h"

namespace {

using Common::Utils::LuaDataTable;

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "lua_table_text_fuzz: %s\n", what);
    std::abort();
  }
}

std::string Dump(const LuaDataTable& t) {
  std::string out = "{";
  for (const auto& [k, v] : t.Value()) out += k + "=" + (v ? *v : std::string("~")) + ";";
  for (const auto& [k, c] : t.Table()) out += k + ":" + Dump(*c) + ";";
  return out + "}";
}

bool IsCanonicalInteger(std::string_view s) {
  const bool negative = !s.empty() && s[0] == '-';
  if (negative) s.remove_prefix(1);
  if (s.empty() || s.size() > 18) return false;
  if (s[0] == '0') return s.size() == 1 && !negative;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool IsName(std::string_view s) {
  if (s.empty() || (s[0] >= '0' && s[0] <= '9') || s[0] == '-' || s[0] == '+') return false;
  for (char c : s) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.')) return false;
  }
  return true;
}

// Keys and values that the named layout writes back unchanged: names and integers in plain decimal.
bool RoundTrips(const LuaDataTable& t, int depth = 0) {
  if (depth > 64) return false;
  for (const auto& [k, v] : t.Value()) {
    if (!(IsName(k) || IsCanonicalInteger(k))) return false;
    if (!v || !(v->empty() || IsName(*v) || IsCanonicalInteger(*v))) return false;
  }
  for (const auto& [k, c] : t.Table()) {
    if (!(IsName(k) || IsCanonicalInteger(k)) || !RoundTrips(*c, depth + 1)) return false;
  }
  return true;
}

const std::string& TempPath() {
  // The writer syncs every file to disk; on a memory file system that costs nothing, so runs stay fast.
  static const std::string folder = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  static const std::string path = folder + "/hearth-fuzz-lua-table-" + std::to_string(getpid()) + ".txt";
  return path;
}

std::shared_ptr<LuaDataTable> ReadBack(bool ex) {
  try {
    return ex ? LuaDataTable::ParseFromFileEx(TempPath()) : LuaDataTable::ParseFromFile(TempPath());
  } catch (const std::logic_error&) {  // invalid_argument and out_of_range: the documented read errors
    return nullptr;
  }
}

void WriteAndReadBack(const std::shared_ptr<LuaDataTable>& t) {
  if (!t) return;
  t->WriteToFileEx(TempPath(), "Fuzz");
  auto back = ReadBack(true);
  if (RoundTrips(*t)) {
    Check(back != nullptr, "a round-trippable table failed to read back");
    Check(Dump(*back) == Dump(*t), "the named layout did not read back the same table");
  }
  t->WriteToFile(TempPath());
  ReadBack(false);
  // A table from the reader counts exactly its fields and those below it; it was written twice.
  Check(t->CurrentWrite() == 2 * t->TotalWrite(), "written fields and counted fields differ");
}

const std::regex& StripPattern() {
  static const std::regex re(R"(--[^\n]*\[\[[\S\s]+\]\]|--[^\n]*\n|[\n\r\t\s])", std::regex::ECMAScript);
  return re;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    engine::Log::SetFilter(engine::LogType::Error);  // ParseFromFileEx logs every text it reads
    return true;
  }();
  (void)quiet;
  const std::string text(reinterpret_cast<const char*>(data), size);

  // The expression knows only ASCII white space; the stripper also removes the Unicode spaces.
  const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (size <= 256 && ascii) {
    Check(Common::Utils::StripLuaTableText(text) == std::regex_replace(text, StripPattern(), ""),
          "the stripper and the regular expression disagree");
  }

  std::shared_ptr<LuaDataTable> plain;
  try {
    plain = LuaDataTable::ParseFromString(text);
    Check(plain->CurrentPares() <= plain->TotalParse(), "more read steps than characters");
  } catch (const std::out_of_range&) {
  }
  std::shared_ptr<LuaDataTable> ex;
  try {
    ex = LuaDataTable::ParseFromStringEx(text);
  } catch (const std::invalid_argument&) {
  } catch (const std::out_of_range&) {
  }
  WriteAndReadBack(plain);
  WriteAndReadBack(ex);
  std::remove(TempPath().c_str());
  return 0;
}
