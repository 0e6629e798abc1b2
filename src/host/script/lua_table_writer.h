#pragma once
// The writer of Lua-table text: the plain and the named layout, line by line, with the counting of
// written fields.
#include <string>

namespace Common::Utils {

class LuaDataTable;

class LuaTableWriter {
 public:
  // Writes root to path: the plain layout when tabName is null, else the named layout under *tabName.
  // The file is created or truncated and written as UTF-8 with a byte-order mark, "\n" line ends. When it
  // cannot be opened, the first line throws std::runtime_error. A table that contains itself (through
  // SetItem) throws std::invalid_argument when the writer reaches it again. Errors when writing out or
  // closing are swallowed.
  static void Write(LuaDataTable& root, const std::string& path, const std::string* tabName);

 private:
  class Impl;
};

}  // namespace Common::Utils
