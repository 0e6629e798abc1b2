#include "host/common/lua_data_table.h"

#include <stdexcept>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "host/common/lua_table_reader.h"
#include "host/common/lua_table_text_strip.h"
#include "host/common/lua_table_writer.h"
#include "host/common/text_file_reader.h"

namespace Common::Utils {

namespace {

// The updater SetItem gives a nested table: its parent's UpdateWriteCount. Recognised by ReportUp, which
// walks such links in a loop instead of calling down a chain of nested calls.
struct ParentLink {
  std::weak_ptr<LuaDataTable> weak;  // set when the parent is owned by a shared_ptr
  LuaDataTable* raw = nullptr;       // otherwise

  std::shared_ptr<LuaDataTable> Lock(LuaDataTable*& out) const {
    if (raw) {
      out = raw;
      return nullptr;
    }
    auto p = weak.lock();
    out = p.get();
    return p;
  }
  void operator()(int offset) const {
    LuaDataTable* parent = nullptr;
    auto hold = Lock(parent);
    if (parent) parent->UpdateWriteCount(offset);
  }
};

}  // namespace

LuaDataTable::~LuaDataTable() {
  JoinWorker();
  // Nested tables without nested tables of their own go with the map; deeper ones are freed from a
  // work list rather than through nested destructor calls.
  bool deep = false;
  for (const auto& entry : m_dictTable) {
    if (entry.second && !entry.second->m_dictTable.empty()) {
      deep = true;
      break;
    }
  }
  if (!deep) return;
  std::vector<std::shared_ptr<LuaDataTable>> pending;
  for (auto& entry : m_dictTable.TakeAll()) pending.push_back(std::move(entry.second));
  while (!pending.empty()) {
    std::shared_ptr<LuaDataTable> t = std::move(pending.back());
    pending.pop_back();
    if (t && t.use_count() == 1) {
      t->JoinWorker();
      for (auto& entry : t->m_dictTable.TakeAll()) pending.push_back(std::move(entry.second));
    }
  }
}

void LuaDataTable::JoinWorker() {
  if (!m_pThread || !m_pThread->joinable()) return;
  if (m_pThread->get_id() == std::this_thread::get_id()) {
    m_pThread->detach();  // the last owner let go on the worker itself, which is about to end
  } else {
    m_pThread->join();
  }
}

void LuaDataTable::SetThread(std::unique_ptr<std::thread> thread) {
  JoinWorker();
  m_pThread = std::move(thread);
}

// ---- Reading

std::shared_ptr<LuaDataTable> LuaDataTable::ParseFromString(std::string_view text) {
  const std::string stripped = StripLuaTableText(text);
  auto root = std::make_shared<LuaDataTable>();
  LuaTableReader::Read(stripped, *root);
  return root;
}

std::shared_ptr<LuaDataTable> LuaDataTable::ParseFromStringEx(std::string_view text) {
  const std::string stripped = StripLuaTableText(text);
  const std::string_view cut = LuaTableReader::Cut(stripped);
  auto root = std::make_shared<LuaDataTable>();
  LuaTableReader::Read(cut, *root);
  return root;
}

std::shared_ptr<ParseResult> LuaDataTable::StartAsyncRead(std::string text) {
  auto root = std::make_shared<LuaDataTable>();
  auto result = std::make_shared<ParseResult>(static_cast<float>(text.size()), root);
  ParseResult* progress = result.get();  // kept alive by the worker's own reference
  root->m_pParseUpdate = [progress](float count) { return progress->Update(count); };
  LuaDataTable* table = root.get();  // kept alive by result, which the worker holds
  root->m_pThread = std::make_unique<std::thread>([table, result, text = std::move(text)]() {
    try {
      LuaTableReader::Read(text, *table);
      table->m_pParseUpdate = nullptr;
      result->MarkDone();
    } catch (const std::exception& e) {
      table->m_pParseUpdate = nullptr;
      result->MarkFailed(e.what());
      result->MarkDone();  // a script polling IsDone must see the end
    }
  });
  return result;
}

std::shared_ptr<ParseResult> LuaDataTable::ParseFromStringAsync(std::string_view text) {
  return StartAsyncRead(StripLuaTableText(text));
}

std::shared_ptr<ParseResult> LuaDataTable::ParseFromStringExAsync(std::string_view text) {
  const std::string stripped = StripLuaTableText(text);
  return StartAsyncRead(std::string(LuaTableReader::Cut(stripped)));
}

std::shared_ptr<LuaDataTable> LuaDataTable::ParseFromFile(const std::string& path) {
  std::optional<std::string> text = ReadTextFileDetectingEncoding(path);
  if (!text) return nullptr;
  return ParseFromString(*text);
}

std::shared_ptr<LuaDataTable> LuaDataTable::ParseFromFileEx(const std::string& path) {
  std::optional<std::string> text = ReadTextFileDetectingEncoding(path);
  if (!text) return nullptr;
  engine::Log::InfoFormat("{0} ReadAllText-->[{1}][{2}]", path, text->size(), *text);
  return ParseFromStringEx(*text);
}

std::shared_ptr<ParseResult> LuaDataTable::ParseFormFileAsync(const std::string& path) {
  std::optional<std::string> text = ReadTextFileDetectingEncoding(path);
  if (!text) return nullptr;
  return ParseFromStringAsync(*text);
}

std::shared_ptr<ParseResult> LuaDataTable::ParseFormFileExAsync(const std::string& path) {
  std::optional<std::string> text = ReadTextFileDetectingEncoding(path);
  if (!text) return nullptr;
  return ParseFromStringExAsync(*text);
}

// ---- Writing

void LuaDataTable::Write(const std::string& path, const std::string* tabName) {
  LuaTableWriter::Write(*this, path, tabName);
}

void LuaDataTable::WriteToFile(const std::string& path) { Write(path, nullptr); }

void LuaDataTable::WriteToFileEx(const std::string& path, const std::string& tabName) { Write(path, &tabName); }

std::shared_ptr<WriteResult> LuaDataTable::StartAsyncWrite(const std::string& path, const std::string* tabName) {
  JoinWorker();  // one asynchronous operation at a time
  auto result = std::make_shared<WriteResult>(m_fTotalWrite);
  m_pWriteUpdate = [result](float count) { return result->Update(count); };
  std::optional<std::string> name;
  if (tabName) name = *tabName;
  m_pThread = std::make_unique<std::thread>([this, result, path, name = std::move(name)]() {
    try {
      Write(path, name ? &*name : nullptr);
      result->MarkDone();
    } catch (const std::exception& e) {
      result->MarkFailed(e.what());
      result->MarkDone();
    }
  });
  return result;
}

std::shared_ptr<WriteResult> LuaDataTable::WriteToFileAsync(const std::string& path) {
  return StartAsyncWrite(path, nullptr);
}

std::shared_ptr<WriteResult> LuaDataTable::WriteToFileExAsync(const std::string& path, const std::string& tabName) {
  return StartAsyncWrite(path, &tabName);
}

// ---- Access

std::shared_ptr<LuaDataTable> LuaDataTable::GetItem(std::string_view key) const {
  const std::shared_ptr<LuaDataTable>* t = m_dictTable.Find(key);
  return t ? *t : nullptr;
}

void LuaDataTable::SetItem(const std::string& key, std::shared_ptr<LuaDataTable> t) {
  if (!t) throw std::invalid_argument("LuaDataTable: SetItem of key [" + key + "] needs a table, not nothing");
  ParentLink link;
  link.weak = weak_from_this();
  if (link.weak.expired()) link.raw = this;
  t->m_updater = std::move(link);
  m_dictTable.InsertOrAssign(key, std::move(t));
}

std::optional<std::string> LuaDataTable::GetField(std::string_view key) const {
  const std::optional<std::string>* v = m_dictValue.Find(key);
  return v ? *v : std::nullopt;
}

bool LuaDataTable::SetField(const std::string& key, std::optional<std::string> value) {
  std::optional<std::string>* stored = m_dictValue.Find(key);
  if (!stored) {
    m_dictValue.TryEmplace(key, std::move(value));
    m_fTotalWrite += 1;
    ReportUp(this, 1);
  } else if (value) {
    *stored = std::move(value);
  } else {
    m_dictValue.Erase(key);
    m_fTotalWrite -= 1;
    ReportUp(this, -1);
  }
  return true;
}

void LuaDataTable::UpdateWriteCount(int offset) {
  m_fTotalWrite += static_cast<float>(offset);
  ReportUp(this, offset);
}

void LuaDataTable::ReportUp(LuaDataTable* from, int offset) {
  constexpr size_t kListLimit = 32;
  std::vector<LuaDataTable*> seen{from};  // a loop of links stops once it comes round
  std::unordered_set<LuaDataTable*> seenSet;
  std::shared_ptr<LuaDataTable> hold;  // keeps the table being updated alive
  LuaDataTable* cur = from;
  while (cur->m_updater) {
    const ParentLink* link = cur->m_updater.target<ParentLink>();
    if (!link) {
      cur->m_updater(offset);  // some other receiver: it takes the report from here
      return;
    }
    LuaDataTable* parent = nullptr;
    std::shared_ptr<LuaDataTable> next = link->Lock(parent);
    if (!parent) return;  // the parent is gone
    if (seen.size() < kListLimit) {
      for (LuaDataTable* s : seen) {
        if (s == parent) return;
      }
      seen.push_back(parent);
      if (seen.size() == kListLimit) seenSet.insert(seen.begin(), seen.end());
    } else if (!seenSet.insert(parent).second) {
      return;
    }
    parent->m_fTotalWrite += static_cast<float>(offset);
    hold = std::move(next);
    cur = parent;
  }
}

}  // namespace Common::Utils
