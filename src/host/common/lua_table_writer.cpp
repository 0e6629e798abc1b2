/*
 * Writes a table tree as Lua-table text through a buffer into a file that takes its target's place
 * at the final commit. Run writes the root's own fields first, then Nested walks the child tables
 * on an explicit stack, writing a child's fields before that child's own tables. Line gathers the
 * text and Flush passes it on in blocks. Two members follow the branch being written: path_tables_
 * tells which counters a field raises, on_path_ detects a table inside itself.
 */
#include "host/common/lua_table_writer.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/core/atomic_file_writer.h"
#include "engine/core/format.h"
#include "host/common/lua_data_table.h"

namespace Common::Utils {

namespace {

constexpr std::string_view kIndent = "    ";
constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr size_t kFlushAt = 1 << 16;

// Plain fields, by what key and value read as ({0} indent, {1} key, {2} value).
constexpr std::string_view kIntKeyIntValue = "{0}[{1}] = {2},\n";
constexpr std::string_view kIntKeyBoolValue = "{0}[{1}] = {2},\n";
constexpr std::string_view kIntKeyTextValue = "{0}[{1}] = \"{2}\",\n";
constexpr std::string_view kTextKeyIntValue = "{0}[\"{1}\"] = {2},\n";
constexpr std::string_view kTextKeyBoolValue = "{0}[\"{1}\"] = {2},\n";
constexpr std::string_view kTextKeyTextValue = "{0}[\"{1}\"] = \"{2}\",\n";
// Nested tables ({0} indent, {1} key).
constexpr std::string_view kTopOpen = "{0}{1} = {{\n";
// Doubled braces come out as single ones. A top-level table is a statement of its own and closes
// without the comma that separates entries inside a table.
constexpr std::string_view kTopClose = "{0}}}\n";
constexpr std::string_view kIntKeyOpen = "{0}[{1}] = {{\n";
constexpr std::string_view kTextKeyOpen = "{0}[\"{1}\"] = {{\n";
constexpr std::string_view kNestedClose = "{0}}},\n";

// The standard signed 64-bit parse: an optional sign, then decimal digits only.
std::optional<int64_t> ReadsAsInteger(std::string_view s) {
  if (s.empty()) return std::nullopt;
  std::string_view digits = s;
  if (s[0] == '+') {
    // from_chars takes a "-" but no "+", so the plus is cut off here. The digit check keeps "+-5"
    // from passing as -5.
    digits = s.substr(1);
    if (digits.empty() || digits[0] < '0' || digits[0] > '9') return std::nullopt;
  } else if (s[0] == '-') {
    if (s.size() < 2 || s[1] < '0' || s[1] > '9') return std::nullopt;
  }
  int64_t v = 0;
  auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  // Unread characters ("12a") or a number outside 64 bits (9223372036854775808) make the text no
  // integer, and the writer then treats it as text.
  if (ec != std::errc() || ptr != digits.data() + digits.size()) return std::nullopt;
  return v;
}

// Folds ASCII capitals in a alone, so b must be passed in lower case.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != b[i]) return false;
  }
  return true;
}

bool ReadsAsBoolean(std::string_view s) { return EqualsNoCase(s, "true") || EqualsNoCase(s, "false"); }

}  // namespace

class LuaTableWriter::Impl {
 public:
  // The mark enters the buffer before any line, so it leads the file even when root is empty.
  Impl(LuaDataTable& root, const std::string& path) : root_(root), path_(path), file_(path) { buf_.append(kBom); }

  void Run(const std::string* tabName) {
    path_tables_.push_back(&root_);
    if (tabName == nullptr) {
      Fields(root_, "");
      Nested(0, "");
    } else {
      Line(engine::Format("{0} = {{\n", *tabName));
      Fields(root_, std::string(kIndent));
      // Starting at depth 1 gives the root's children bracketed keys, since they sit inside the
      // tab's braces; the plain layout starts at 0 and writes bare names.
      Nested(1, std::string(kIndent));
      Line("}\n");
    }
    // The rest of the buffer has to reach the file before the commit puts it in place.
    Flush();
    file_.Commit();
  }

 private:
  void Line(std::string_view line) {
    buf_.append(line);
    // Checked after the append, so the buffer may pass 65536 bytes by the last line, and no line
    // is split between two writes.
    if (buf_.size() >= kFlushAt) Flush();
  }

  void Flush() {
    file_.Write(buf_.data(), buf_.size());
    buf_.clear();
  }

  // One written field: counted on the table written and every table above it in this write, then
  // reported to each of their write-progress callbacks (the root's first).
  void CountField() {
    // The counts rise before the first callback runs. A field two levels below the root adds 1 to
    // three tables: its own, its parent and the root.
    for (size_t k = path_tables_.size(); k-- > 0;) path_tables_[k]->m_fCurrentWrite += 1;
    for (LuaDataTable* t : path_tables_) {
      // A callback that returns true is finished: it is removed and gets no later counts.
      if (t->m_pWriteUpdate && t->m_pWriteUpdate(t->m_fCurrentWrite)) t->m_pWriteUpdate = nullptr;
    }
  }

  void Fields(LuaDataTable& t, const std::string& indent) {
    for (const auto& [key, stored] : t.m_dictValue) {
      // A null value reads as empty text and is written as "".
      const std::string_view value = stored ? std::string_view(*stored) : std::string_view();
      const std::optional<int64_t> k = ReadsAsInteger(key);
      const std::optional<int64_t> v = ReadsAsInteger(value);
      if (k) {
        // The parsed number is written, not its spelling: the value "+007" comes out as 7.
        if (v) Line(engine::Format(kIntKeyIntValue, indent, *k, *v));
        else if (ReadsAsBoolean(value)) Line(engine::Format(kIntKeyBoolValue, indent, *k, value));
        else Line(engine::Format(kIntKeyTextValue, indent, *k, value));
      } else {
        if (v) Line(engine::Format(kTextKeyIntValue, indent, key, *v));
        else if (ReadsAsBoolean(value)) Line(engine::Format(kTextKeyBoolValue, indent, key, value));
        else Line(engine::Format(kTextKeyTextValue, indent, key, value));
      }
      CountField();
    }
  }

  void Enter(LuaDataTable* t) {
    // The set holds just the tables now open, so one table under two sibling keys is written
    // twice, while a table below itself is refused.
    if (!on_path_.insert(t).second) {
      throw std::invalid_argument("LuaDataTable: cannot write " + path_ + ": a table contains itself");
    }
    path_tables_.push_back(t);
  }
  void Leave() {
    on_path_.erase(path_tables_.back());
    path_tables_.pop_back();
  }

  // The nested tables of the root at `depth` with indent `indent`, and below them, without recursion.
  void Nested(int depth, const std::string& indent) {
    // One open table and the position of its next child, which takes the place of a recursive
    // call's locals.
    struct Level {
      LuaDataTable* table;
      size_t next;
      int depth;           // depth of this table's nested tables
      std::string indent;  // indent of their opening and closing lines
    };
    on_path_.insert(&root_);
    std::vector<Level> stack{{&root_, 0, depth, indent}};
    while (!stack.empty()) {
      Level& top = stack.back();
      if (top.table && top.next < top.table->m_dictTable.size()) {
        // The index moves on before the child is pushed, so the walk resumes at the next sibling
        // when the child is closed.
        const auto& [key, child] = top.table->m_dictTable.at(top.next++);
        const int d = top.depth;
        const std::string inner = top.indent + std::string(kIndent);
        const std::optional<int64_t> k = ReadsAsInteger(key);
        if (d == 0) {
          // A bare name cannot be a number, so the top-level key 5 becomes Unknow_5.
          if (k) Line(engine::Format(kTopOpen, top.indent, "Unknow_" + std::to_string(*k)));
          else Line(engine::Format(kTopOpen, top.indent, key));
        } else {
          if (k) Line(engine::Format(kIntKeyOpen, top.indent, *k));
          else Line(engine::Format(kTextKeyOpen, top.indent, key));
        }
        LuaDataTable* c = child.get();
        // The stack size equals the child's depth below the root: level 1000 passes, level 1001
        // throws.
        if (stack.size() > kMaxNesting) {
          throw std::invalid_argument("LuaDataTable: cannot write " + path_ + ": tables nest deeper than " +
                                      std::to_string(kMaxNesting) + " levels");
        }
        if (c) {
          Enter(c);
          Fields(*c, inner);
          // The push may move the stack's storage and leave top dangling, which is why d and inner
          // were copied out beforehand.
          stack.push_back(Level{c, 0, d + 1, inner});  // top is not used after this
        } else {
          // A null child still gets a level, so its closing line is written and it reads as an
          // empty table.
          stack.push_back(Level{nullptr, 0, d + 1, inner});
        }
        continue;
      }
      const bool nested = stack.size() > 1;
      // Mirrors Enter, which ran neither for a null child nor for the root.
      if (top.table && top.table != &root_) Leave();
      stack.pop_back();
      if (nested) {
        const Level& parent = stack.back();
        // The parent's depth and indent also chose the opening line, so both lines match.
        Line(engine::Format(parent.depth == 0 ? kTopClose : kNestedClose, parent.indent));
      }
    }
    on_path_.erase(&root_);
  }

  LuaDataTable& root_;
  const std::string& path_;
  engine::AtomicFileWriter file_;  // the open file (m_pFile) ...
  std::string buf_;            // ... and the UTF-8 text writer's buffer (m_pWriter)
  std::vector<LuaDataTable*> path_tables_;  // the root and the nested tables being written, outermost first
  std::unordered_set<const LuaDataTable*> on_path_;
};

void LuaTableWriter::Write(LuaDataTable& root, const std::string& path, const std::string* tabName) {
  Impl(root, path).Run(tabName);
}

}  // namespace Common::Utils
