// Script registration of the table text model, its readers and writers and their progress results.
#include <functional>
#include <map>
#include <optional>
#include <thread>

#include "engine/lua/bind.h"
#include "host/common/lua_data_table.h"

namespace Common::Utils {
namespace {

std::shared_ptr<LuaDataTable> NewTable() { return std::make_shared<LuaDataTable>(); }
// Plain fields as a table of key to value (a key holding no value reads as nil).
std::map<std::string, std::string> Values(LuaDataTable& t) {
  std::map<std::string, std::string> out;
  for (const auto& [k, v] : t.Value())
    if (v) out.emplace(k, *v);
  return out;
}
std::map<std::string, std::shared_ptr<LuaDataTable>> Tables(LuaDataTable& t) {
  return std::map<std::string, std::shared_ptr<LuaDataTable>>(t.Table().begin(), t.Table().end());
}
// Keys in insertion order, which the tables above cannot show.
std::vector<std::string> ValueKeys(LuaDataTable& t) {
  std::vector<std::string> keys;
  for (const auto& e : t.Value()) keys.push_back(e.first);
  return keys;
}
std::vector<std::string> TableKeys(LuaDataTable& t) {
  std::vector<std::string> keys;
  for (const auto& e : t.Table()) keys.push_back(e.first);
  return keys;
}
void WriteEx(LuaDataTable& t, std::string path, std::optional<std::string> tabName) {
  t.WriteToFileEx(path, tabName.value_or("UnknowName"));
}
std::shared_ptr<WriteResult> WriteExAsync(LuaDataTable& t, std::string path, std::optional<std::string> tabName) {
  return t.WriteToFileExAsync(path, tabName.value_or("UnknowName"));
}
std::shared_ptr<LuaDataTable> ParseResultObj(ParseResult& r) { return r.Obj(); }
std::shared_ptr<LuaDataTable> Index(LuaDataTable& t, std::string key) { return t.GetItem(key); }
void NewIndex(LuaDataTable& t, std::string key, std::shared_ptr<LuaDataTable> v) { t.SetItem(key, std::move(v)); }
// The updater as scripts set it: a function taking the count change.
void SetUpdater(LuaDataTable& t, std::function<void(int)> f) { t.SetUpdater(std::move(f)); }
// The updater as scripts read it: a function that reports a count change upward, or nil.
std::function<void(int)> GetUpdater(LuaDataTable& t) { return t.Updater(); }
// The worker of the last asynchronous operation, as a number naming it; nil when none ran.
std::optional<uint64_t> ThreadId(LuaDataTable& t) {
  if (!t.Thread()) return std::nullopt;
  return static_cast<uint64_t>(std::hash<std::thread::id>{}(t.Thread()->get_id()));
}

}  // namespace

HEARTH_REGISTER {
  using engine::lua::ClassBuilder;
  ClassBuilder<LuaDataTable>("Common.Utils.LuaDataTable")
      .constructor<&NewTable>()
      .staticMethod<&LuaDataTable::ParseFromString>("ParseFromString")
      .staticMethod<&LuaDataTable::ParseFromStringEx>("ParseFromStringEx")
      .staticMethod<&LuaDataTable::ParseFromStringAsync>("ParseFromStringAsync")
      .staticMethod<&LuaDataTable::ParseFromStringExAsync>("ParseFromStringExAsync")
      .staticMethod<&LuaDataTable::ParseFromFile>("ParseFromFile")
      .staticMethod<&LuaDataTable::ParseFromFileEx>("ParseFromFileEx")
      .staticMethod<&LuaDataTable::ParseFormFileAsync>("ParseFormFileAsync")
      .staticMethod<&LuaDataTable::ParseFormFileExAsync>("ParseFormFileExAsync")
      .method<&LuaDataTable::WriteToFile>("WriteToFile")
      .method<&WriteEx>("WriteToFileEx")
      .method<&LuaDataTable::WriteToFileAsync>("WriteToFileAsync")
      .method<&WriteExAsync>("WriteToFileExAsync")
      .method<&LuaDataTable::GetItem>("GetItem")
      .method<&LuaDataTable::SetItem>("SetItem")
      .method<&LuaDataTable::GetField>("GetField")
      .method<&LuaDataTable::SetField>("SetField")
      .method<&LuaDataTable::UpdateWriteCount>("UpdateWriteCount")
      .method<&LuaDataTable::Sort>("Sort")
      .method<&ValueKeys>("ValueKeys")
      .method<&TableKeys>("TableKeys")
      .property<&Values>("Value")
      .property<&Tables>("Table")
      .property<&LuaDataTable::TotalParse>("TotalParse")
      .property<&LuaDataTable::CurrentPares>("CurrentPares")
      .property<&LuaDataTable::TotalWrite>("TotalWrite")
      .property<&LuaDataTable::CurrentWrite>("CurrentWrite")
      .method<&SetUpdater>("SetUpdater")
      .property<&GetUpdater, &SetUpdater>("Updater")
      .property<&ThreadId>("Thread")
      .indexer<&Index, &NewIndex>();

  ClassBuilder<AsyncProgress>("Common.Utils.AsyncProgress")
      .property<&AsyncProgress::Total>("Total")
      .property<&AsyncProgress::Current>("Current")
      .property<&AsyncProgress::Progress>("Progress")
      .property<&AsyncProgress::IsDone>("IsDone")
      .property<&AsyncProgress::Failed>("Failed")
      .property<&AsyncProgress::Error>("Error");
  ClassBuilder<ParseResult>("Common.Utils.ParseResult").base<AsyncProgress>().property<&ParseResultObj>("Obj");
  ClassBuilder<WriteResult>("Common.Utils.WriteResult").base<AsyncProgress>();
}

}  // namespace Common::Utils
