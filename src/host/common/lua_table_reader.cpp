#include "host/common/lua_table_reader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/common/lua_data_table.h"

namespace Common::Utils {

namespace {

constexpr size_t npos = std::string_view::npos;
constexpr uint32_t kNoMatch = std::numeric_limits<uint32_t>::max();
// Float counters advance by 1 up to 2^24; after that adding 1 leaves them where they are.
constexpr uint64_t kFloatSteps = uint64_t{1} << 24;

float Saturated(uint64_t steps) { return static_cast<float>(steps < kFloatSteps ? steps : kFloatSteps); }

constexpr std::array<bool, 256> MakeSpecial() {
  std::array<bool, 256> a{};
  a[static_cast<unsigned char>(',')] = true;
  a[static_cast<unsigned char>('=')] = true;
  a[static_cast<unsigned char>('{')] = true;
  return a;
}
constexpr std::array<bool, 256> kSpecial = MakeSpecial();

bool IsQuote(char c) { return c == '"' || c == '\''; }

std::string Excerpt(std::string_view s) {
  constexpr size_t kMax = 40;
  return s.size() <= kMax ? std::string(s) : std::string(s.substr(0, kMax)) + "...";
}

// Rule K: drop leading "[" and double quotes and trailing "]" and double quotes.
std::string_view KeyOf(std::string_view token, size_t at) {
  size_t a = 0;
  while (a < token.size() && (token[a] == '[' || token[a] == '"')) ++a;
  size_t b = token.size();
  while (b > 0 && (token[b - 1] == ']' || token[b - 1] == '"')) --b;
  if (b < a) {
    throw std::out_of_range("LuaDataTable: the key token [" + Excerpt(token) + "] before '=' at " + std::to_string(at) +
                            " leaves a key of negative length (" + std::to_string(static_cast<long long>(b) - static_cast<long long>(a)) + ")");
  }
  return token.substr(a, b - a);
}

// For each "{" (by its ordinal among the text's "{"), the position of its matching "}" counting braces
// only, and the number of "{" that come before that "}".
struct BraceMatches {
  std::vector<uint32_t> match;
  std::vector<uint32_t> after;

  explicit BraceMatches(std::string_view t) {
    std::vector<uint32_t> open;  // ordinals of unmatched "{"
    const size_t braces = static_cast<size_t>(std::count(t.begin(), t.end(), '{'));
    match.reserve(braces);
    after.reserve(braces);
    uint32_t count = 0;
    const char* p = t.data();
    const size_t n = t.size();
    for (size_t i = 0; i < n; ++i) {
      const char c = p[i];
      if (c == '{') {
        match.push_back(kNoMatch);
        after.push_back(0);
        open.push_back(count++);
      } else if (c == '}' && !open.empty()) {
        uint32_t k = open.back();
        open.pop_back();
        match[k] = static_cast<uint32_t>(i);
        after[k] = count;
      }
    }
  }
};

}  // namespace

class LuaTableReader::Impl {
 public:
  Impl(std::string_view text, LuaDataTable& root) : t_(text), braces_(text), root_(root) {
    report_ = static_cast<bool>(root.m_pParseUpdate);
  }

  void Run() {
    frames_.push_back(Frame{&root_, nullptr, 0, t_.size()});
    for (;;) {
      Frame& f = frames_.back();
      const size_t j = NextSpecial(f.i, f.end);
      Steps(f, j - f.i);  // the plain characters before j, each visited once
      if (j == f.end) {
        if (!FinishFrame()) return;
        continue;
      }
      Steps(f, 1);
      const char c = t_[j];
      if (c == ',') {
        Comma(f, j);
      } else if (c == '=') {
        f.key = KeyOf(t_.substr(f.s, j - f.s), j);
        ResetToken(f, j + 1);
        f.i = j + 1;
      } else if (t_[f.s] == '"') {  // "{" inside a double-quoted value: nothing happens
        f.nextOrdinal++;
        f.i = j + 1;
      } else {
        OpenBrace(f, j);
      }
    }
  }

 private:
  struct Frame {
    LuaDataTable* table;
    std::shared_ptr<LuaDataTable> owned;  // a nested table being read, not yet placed in its parent
    size_t begin;
    size_t end;
    size_t i = 0;               // next position to visit
    size_t s = 0;               // token start
    std::string_view key;       // current key (a range of the text)
    uint64_t n = 0;             // unnamed-table counter
    uint64_t steps = 0;         // read steps of this table, nested ones included
    uint32_t nextOrdinal = 0;   // ordinal of the next "{" at or after i
    size_t match = 0;           // while a nested table is read: position of its "}"
    uint32_t childAfter = 0;    // ... and the ordinal of the first "{" after that "}"
    // Quote characters in [s, quoteScan): how many, the first and the last.
    size_t quoteScan = 0;
    size_t quotes = 0;
    size_t firstQuote = npos;
    size_t lastQuote = npos;

    Frame(LuaDataTable* tb, std::shared_ptr<LuaDataTable> own, size_t b, size_t e)
        : table(tb), owned(std::move(own)), begin(b), end(e), i(b), s(b), quoteScan(b) {}
  };

  size_t NextSpecial(size_t i, size_t end) const {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(t_.data());
    while (i < end && !kSpecial[p[i]]) ++i;
    return i;
  }

  static void ResetToken(Frame& f, size_t s) {
    f.s = s;
    f.quoteScan = s;
    f.quotes = 0;
    f.firstQuote = npos;
    f.lastQuote = npos;
  }

  void Steps(Frame& f, uint64_t k) {
    if (k == 0) return;
    f.steps += k;
    if (!report_) {
      total_ += k;
      return;
    }
    uint64_t q = 0;
    while (q < k && report_) {
      ++q;
      ++total_;
      const float count = Saturated(total_);
      if (count == lastReported_) continue;  // saturated: the same count again changes nothing
      lastReported_ = count;
      if (root_.m_pParseUpdate(count)) {  // done: stop reporting
        root_.m_pParseUpdate = nullptr;
        report_ = false;
      }
    }
    total_ += k - q;
  }

  void Comma(Frame& f, size_t j) {
    for (size_t q = f.quoteScan; q < j; ++q) {
      if (IsQuote(t_[q])) {
        if (f.firstQuote == npos) f.firstQuote = q;
        f.lastQuote = q;
        ++f.quotes;
      }
    }
    f.quoteScan = j;
    f.i = j + 1;
    if (f.quotes % 2 == 1) return;  // the comma lies inside a quoted value
    // Rule V: between the first and the last quote, or the whole token.
    std::string_view value = f.quotes == 0 ? t_.substr(f.s, j - f.s)
                                           : t_.substr(f.firstQuote + 1, f.lastQuote - f.firstQuote - 1);
    if (f.table->m_dictValue.TryEmplace(f.key, std::in_place, value)) f.table->m_fTotalWrite += 1;
    f.key = {};
    ResetToken(f, j + 1);
  }

  void OpenBrace(Frame& f, size_t j) {
    const uint32_t ordinal = f.nextOrdinal;
    const uint32_t global = braces_.match[ordinal];
    size_t m;
    if (global != kNoMatch && global < f.end) {
      m = global;
      f.childAfter = braces_.after[ordinal];
    } else {
      // Rule T, the text ends first: the nested text runs to the second-last character.
      m = f.end - 1;
      if (m <= j) {
        throw std::out_of_range("LuaDataTable: the '{' at " + std::to_string(j) +
                                " ends the text without a matching '}', leaving a nested text of negative length");
      }
      f.childAfter = 0;  // the level ends at m; no "{" follows in it
    }
    f.match = m;
    auto child = std::make_shared<LuaDataTable>();
    LuaDataTable* raw = child.get();
    Frame nested(raw, std::move(child), j + 1, m);
    nested.nextOrdinal = ordinal + 1;
    frames_.push_back(std::move(nested));  // f is not used after this
  }

  // Ends the top frame; returns false when it was the root.
  bool FinishFrame() {
    {
      Frame& f = frames_.back();
      f.table->m_fCurrentPares = Saturated(f.steps);
      f.table->m_fTotalParse = static_cast<float>(f.end - f.begin);
    }
    if (frames_.size() == 1) return false;
    Frame child = std::move(frames_.back());
    frames_.pop_back();
    Frame& p = frames_.back();
    p.steps += child.steps;  // the nested steps were counted towards the root as they happened
    size_t i = p.match;
    p.nextOrdinal = p.childAfter;
    char generated[24];
    std::string_view key = p.key;
    if (key.empty()) {
      ++p.n;
      auto res = std::to_chars(generated, generated + sizeof generated, p.n);
      key = std::string_view(generated, static_cast<size_t>(res.ptr - generated));
    }
    LuaDataTable* nested = child.table;
    if (p.table->m_dictTable.TryEmplace(key, std::move(child.owned))) {
      Steps(p, 1);
      p.table->m_fTotalWrite += nested->m_fTotalWrite;
      if (i + 1 < p.end && t_[i + 1] == ',') {
        Steps(p, 1);
        ++i;
      }
    }
    p.key = {};
    ResetToken(p, i + 1);
    p.i = i + 1;
    return true;
  }

  std::string_view t_;
  BraceMatches braces_;
  LuaDataTable& root_;
  std::vector<Frame> frames_;
  bool report_ = false;
  uint64_t total_ = 0;
  float lastReported_ = -1;
};

void LuaTableReader::Read(std::string_view text, LuaDataTable& root) {
  if (text.size() >= kNoMatch) throw std::length_error("LuaDataTable: a text of 4 GiB or more cannot be read");
  Impl(text, root).Run();
}

std::string_view LuaTableReader::Cut(std::string_view text) {
  const size_t last = text.rfind('}');
  if (last == npos) {
    throw std::invalid_argument("LuaDataTable: the text has no '}', so there is no table between braces to cut out");
  }
  const size_t first = text.find('{');
  const size_t start = first == npos ? 0 : first + 1;
  if (last < start) {
    throw std::out_of_range("LuaDataTable: the last '}' (at " + std::to_string(last) + ") comes before the first '{' (at " +
                            std::to_string(first) + "), so the text between them has a negative length");
  }
  return text.substr(start, last - start);
}

}  // namespace Common::Utils
