#pragma once
// The writer of Lua-table text: the plain and the named layout, line by line, with the counting of
// written fields.
#include <string>

namespace Common::Utils {

class LuaDataTable;

class LuaTableWriter {
 public:
  // Tables nested deeper than this below the root are refused: every level indents its lines by four
  // more spaces, so the file would grow with the square of the depth.
  static constexpr size_t kMaxNesting = 1000;

  // Writes root to path: the plain layout when tabName is null, else the named layout under *tabName.
  // UTF-8 with a byte-order mark, "\n" line ends. The text goes to a temporary file beside the target,
  // which replaces the target only once it is whole and on disk: any failure leaves the old file as it
  // was and no partial one. Throws std::system_error when the file cannot be created, written or
  // renamed, std::invalid_argument for a table that contains itself (through SetItem) or that nests
  // deeper than kMaxNesting.
  static void Write(LuaDataTable& root, const std::string& path, const std::string* tabName);

 private:
  class Impl;
};

}  // namespace Common::Utils
