#pragma once
// The reader of Lua-table text: one table level read by fixed character rules (keys K, values V,
// matching braces T), the cut of the Ex forms, and the counting of read steps.
#include <string_view>

namespace Common::Utils {

class LuaDataTable;

class LuaTableReader {
 public:
  // Reads text (already stripped of comments and whitespace) as one table level into root, which must be
  // a fresh table. Each read step is counted on the table being read and every table above it; when
  // root has a parse-progress callback, every step's count goes to it. Nested texts are read as ranges
  // of text, iteratively (any nesting depth is safe), in time linear in the text's length.
  // Throws std::out_of_range for a key or a nested text of negative length.
  static void Read(std::string_view text, LuaDataTable& root);

  // The text strictly between the first "{" and the last "}" (from the start when there is no "{").
  // Throws std::invalid_argument when there is no "}", std::out_of_range when the last "}" comes before
  // the first "{".
  static std::string_view Cut(std::string_view text);

 private:
  class Impl;
};

}  // namespace Common::Utils
