#pragma once
// LuaDataTable: the in-memory model of Lua-table text (the version file, script data files), its reader
// and its writer. Not a Lua interpreter: the reader is a character scanner with fixed rules and the
// writer prints a fixed layout. Every key and value stays text. docs/lua-table-text.md describes the
// format as read and written here.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "host/common/ordered_map.h"
#include "host/common/parse_result.h"
#include "host/common/write_result.h"

namespace Common::Utils {

class LuaDataTable : public std::enable_shared_from_this<LuaDataTable> {
 public:
  using ValueMap = OrderedMap<std::optional<std::string>>;  // a key set with no value holds nothing
  using TableMap = OrderedMap<std::shared_ptr<LuaDataTable>>;
  using UpdaterFn = std::function<void(int)>;

  // An empty table: both maps empty, all counters 0.
  LuaDataTable() = default;
  // Joins a worker that still runs (so the table can't die under it), then frees nested tables without
  // recursion (any depth is safe).
  ~LuaDataTable();
  LuaDataTable(const LuaDataTable&) = delete;
  LuaDataTable& operator=(const LuaDataTable&) = delete;

  // ---- Reading (static). Lengths and read steps count bytes of the UTF-8 text.
  //
  // Errors, all std::logic_error (std::invalid_argument or std::out_of_range), raised before or while
  // reading:
  //   - Ex forms: the text has no "}" (std::invalid_argument), or its last "}" lies before its first "{"
  //     (std::out_of_range);
  //   - a key made only of quotes, or of brackets and quotes that overlap (such as "" or ["]), has a
  //     negative length (std::out_of_range);
  //   - a "{" that is the last character of the text being read (the text of a level) and has no
  //     matching "}" leaves a nested text of negative length (std::out_of_range).
  // The file forms also throw std::runtime_error when the file exists but cannot be read.

  static std::shared_ptr<LuaDataTable> ParseFromString(std::string_view text);
  static std::shared_ptr<LuaDataTable> ParseFromStringEx(std::string_view text);
  // An asynchronous read of an empty (stripped, cut) text finishes at once on its worker: IsDone true,
  // Total 0, Current 0, Progress 0 (there is no step to count, and progress is never divided by a zero
  // total). An error while the worker reads stops the worker: IsDone becomes true and Failed() tells.
  static std::shared_ptr<ParseResult> ParseFromStringAsync(std::string_view text);
  static std::shared_ptr<ParseResult> ParseFromStringExAsync(std::string_view text);
  // Nothing (nullptr) when the file does not exist.
  static std::shared_ptr<LuaDataTable> ParseFromFile(const std::string& path);
  // Also logs "{0} ReadAllText-->[{1}][{2}]" (path, text length, text) before reading.
  static std::shared_ptr<LuaDataTable> ParseFromFileEx(const std::string& path);
  static std::shared_ptr<ParseResult> ParseFormFileAsync(const std::string& path);
  static std::shared_ptr<ParseResult> ParseFormFileExAsync(const std::string& path);

  // ---- Writing. UTF-8 with a byte-order mark, "\n" line ends, through a temporary file renamed over the
  // target once whole and on disk: a failure (the file cannot be created, the disk is full) keeps the old
  // file and is reported: the synchronous forms throw std::system_error; the worker of an asynchronous
  // form stops with IsDone true and Failed() telling why. A table that contains itself (through SetItem)
  // or nests deeper than LuaTableWriter::kMaxNesting throws std::invalid_argument the same way.

  void WriteToFile(const std::string& path);
  void WriteToFileEx(const std::string& path, const std::string& tabName = "UnknowName");
  // Only one asynchronous operation per table at a time: starting one while the previous worker still
  // runs first waits for that worker.
  std::shared_ptr<WriteResult> WriteToFileAsync(const std::string& path);
  std::shared_ptr<WriteResult> WriteToFileExAsync(const std::string& path, const std::string& tabName = "UnknowName");

  // ---- Access.

  // The indexer: the nested table under key, or nullptr.
  std::shared_ptr<LuaDataTable> GetItem(std::string_view key) const;
  // Puts t under key (adding or replacing) and sets t's Updater to this table's UpdateWriteCount (held
  // weakly when this table is owned by a shared_ptr; otherwise this table must outlive that use).
  // TotalWrite of this table is not changed. t must be present: nullptr throws std::invalid_argument.
  void SetItem(const std::string& key, std::shared_ptr<LuaDataTable> t);
  // The plain value under key; nothing when the key is absent or holds no value.
  std::optional<std::string> GetField(std::string_view key) const;
  // Key absent: store (also when value is nothing), TotalWrite + 1, report +1 through Updater.
  // Key present and value present: replace. Key present and value nothing: remove, TotalWrite - 1,
  // report -1 through Updater. Always returns true.
  bool SetField(const std::string& key, std::optional<std::string> value);
  // TotalWrite + offset, then report offset through Updater (so the change reaches every ancestor
  // linked with SetItem).
  void UpdateWriteCount(int offset);
  // No effect: fields keep their insertion order.
  void Sort() {}

  const ValueMap& Value() const { return m_dictValue; }
  const TableMap& Table() const { return m_dictTable; }
  float TotalParse() const { return m_fTotalParse; }
  float CurrentPares() const { return m_fCurrentPares; }
  float TotalWrite() const { return m_fTotalWrite; }
  float CurrentWrite() const { return m_fCurrentWrite; }

  // The worker of the last asynchronous operation (nullptr before the first).
  std::thread* Thread() const { return m_pThread.get(); }
  // Replaces the worker; a previous one still running is waited for first.
  void SetThread(std::unique_ptr<std::thread> thread);
  // Receives changes of the field count (SetField, UpdateWriteCount); set by the parent's SetItem.
  const UpdaterFn& Updater() const { return m_updater; }
  void SetUpdater(UpdaterFn updater) { m_updater = std::move(updater); }

 private:
  friend class LuaTableReader;
  friend class LuaTableWriter;

  // Starts a worker that reads text (already stripped, and cut for the Ex forms) into a new root.
  static std::shared_ptr<ParseResult> StartAsyncRead(std::string text);
  // Reports offset to the updater of `from` and on up the chain of parents linked with SetItem, without
  // recursion; a loop of links stops once every table in it has been reached.
  static void ReportUp(LuaDataTable* from, int offset);
  std::shared_ptr<WriteResult> StartAsyncWrite(const std::string& path, const std::string* tabName);
  void Write(const std::string& path, const std::string* tabName);
  void JoinWorker();

  ValueMap m_dictValue;
  TableMap m_dictTable;
  float m_fTotalParse = 0;
  float m_fCurrentPares = 0;
  float m_fTotalWrite = 0;
  float m_fCurrentWrite = 0;
  UpdaterFn m_updater;
  // Progress callbacks of the asynchronous forms: take the new count, return whether the operation is
  // done; cleared once they say so.
  std::function<bool(float)> m_pParseUpdate;
  std::function<bool(float)> m_pWriteUpdate;
  std::unique_ptr<std::thread> m_pThread;
};

}  // namespace Common::Utils
