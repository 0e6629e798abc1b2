/*
 * Marked-up UTF-8 text becomes positioned lines, characters and glyphs. Populate runs three stages
 * in a fixed order: Parse splits the text into code points and style runs, Shape finds glyphs and
 * advances in font units, and Layout scales these, breaks lines and places them. The stages pass
 * data on in member vectors indexed by code point, so Layout can be repeated at other sizes
 * without parsing or shaping again, as best fit does. The preferred-size calls take the same route
 * and replace the previous result.
 */
#include "engine/ui/text_generator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace engine {
namespace {

// Decodes one UTF-8 sequence; invalid bytes become U+FFFD, one byte each.
uint32_t DecodeUtf8(const std::string& s, size_t& i) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  // The lead byte gives the length: 0xE4 >> 4 is 14, so three bytes. A stray continuation byte
  // matches no case and gives 0.
  int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  // Also catches a sequence cut off by the end of the string. Stepping one byte lets the next byte
  // start a character of its own.
  if (n == 0 || i + n > s.size()) {
    ++i;
    return 0xFFFD;
  }
  uint32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
  for (int k = 1; k < n; ++k) {
    const unsigned char cc = static_cast<unsigned char>(s[i + k]);
    if ((cc >> 6) != 2) {
      ++i;
      return 0xFFFD;
    }
    // Six bits are added per byte: E4 B8 AD goes from 4 to 0x138 to 0x4E2D.
    cp = (cp << 6) | (cc & 0x3F);
  }
  i += n;
  return cp;
}

// Next to these characters a line may break without a space; canBreakAfter uses this.
bool IsCjk(uint32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}
bool IsSpace(uint32_t c) { return c == ' ' || c == '\t' || c == 0x3000 || c == 0xA0; }
// Characters a line must not start with, and ones it must not end with.
// Ideographs, kana syllables and hangul are never such punctuation: most characters leave early.
bool PlainLetter(uint32_t c) { return (c >= 0x3400 && c < 0xF900) || (c >= 0x20000) || (c >= 'A' && c <= 'z' && c != '[' && c != ']' && c != '{' && c != '}'); }
bool NoLineStart(uint32_t c) {
  if (PlainLetter(c)) return false;
  static const char32_t list[] = U"!%),.:;?]}¢°’”‰℃、。〉》」』】〕〗〙〛！％），．：；？］｝～｠ー・ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ";
  // The array includes the literal's terminating zero, which is skipped so that U+0000 in the text
  // does not match.
  for (char32_t x : list)
    if (x && c == static_cast<uint32_t>(x)) return true;
  return false;
}
bool NoLineEnd(uint32_t c) {
  if (PlainLetter(c)) return false;
  static const char32_t list[] = U"([{£¥‘“〈《「『【〔〖〘〚（［｛｟";
  for (char32_t x : list)
    if (x && c == static_cast<uint32_t>(x)) return true;
  return false;
}

bool ParseColor(std::string v, Color& out) {
  // Matching quotes are removed, so "red" in quotes and plain red are the same. Names are
  // case-sensitive.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
  static const std::pair<const char*, Color> named[] = {
      {"black", {0, 0, 0, 1}},       {"white", {1, 1, 1, 1}},     {"red", {1, 0, 0, 1}},
      {"green", {0, 0.5f, 0, 1}},    {"lime", {0, 1, 0, 1}},      {"blue", {0, 0, 1, 1}},
      {"yellow", {1, 1, 0, 1}},      {"cyan", {0, 1, 1, 1}},      {"aqua", {0, 1, 1, 1}},
      {"magenta", {1, 0, 1, 1}},     {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"gray", {0.5f, 0.5f, 0.5f, 1}},
      {"orange", {1, 0.647f, 0, 1}}, {"purple", {0.5f, 0, 0.5f, 1}}, {"brown", {0.647f, 0.165f, 0.165f, 1}},
  };
  for (auto& [name, c] : named)
    if (v == name) {
      out = c;
      return true;
    }
  if (v.empty() || v[0] != '#' || (v.size() != 7 && v.size() != 9)) return false;
  // Six digits leave alpha at 255. "#ff8000" reads as 255, 128, 0, 255, giving about 1, 0.502, 0,
  // 1.
  unsigned vals[4] = {0, 0, 0, 255};
  for (size_t k = 0; k * 2 + 1 < v.size(); ++k) {
    char buf[3] = {v[1 + k * 2], v[2 + k * 2], 0};
    char* end = nullptr;
    vals[k] = static_cast<unsigned>(std::strtoul(buf, &end, 16));
    if (*end) return false;
  }
  out = Color{vals[0] / 255.f, vals[1] / 255.f, vals[2] / 255.f, vals[3] / 255.f};
  return true;
}

}  // namespace

void TextGenerator::Parse(const std::string& text, const TextSettings& s) {
  cps_.clear();
  byteOf_.clear();
  runs_.clear();
  links_.clear();
  cps_.reserve(text.size());
  byteOf_.reserve(text.size() + 1);
  struct Style {
    float size;
    FontStyle style;
    Color color;
  };
  // Size -1 means no size tag applies. Layout then uses the size it is given, so best fit scales
  // untagged text while tagged sizes stay fixed.
  Style base{-1, s.fontStyle, s.color};
  // Open tags, innermost last: a closing tag must match the innermost of its kind.
  std::vector<std::pair<std::string, Style>> stack;
  // Links are tracked apart from the style stack, so a link may overlap style tags. One that is
  // never closed produces no entry in links_.
  std::vector<std::pair<std::string, int>> openLinks;
  Style cur = base;
  auto startRun = [&] {
    // An empty run is replaced, so adjacent tags such as <b><i> leave one run instead of two.
    if (!runs_.empty() && runs_.back().count == 0) runs_.pop_back();
    runs_.push_back(Run{static_cast<int>(cps_.size()), 0, cur.size, cur.style, cur.color});
  };
  startRun();
  size_t i = 0;
  while (i < text.size()) {
    if (s.richText && text[i] == '<') {
      const size_t close = text.find('>', i + 1);
      // A '<' without a '>' in reach, as in "a < b", is ordinary text; the limit keeps a stray one
      // from taking in a long passage.
      if (close != std::string::npos && close - i < 128) {
        std::string tag = text.substr(i + 1, close - i - 1);
        const bool closing = !tag.empty() && tag[0] == '/';
        std::string name = closing ? tag.substr(1) : tag;
        std::string value;
        if (auto eq = name.find('='); eq != std::string::npos) {
          value = name.substr(eq + 1);
          name = name.substr(0, eq);
        }
        bool ok = false;
        Style next = cur;
        if (!closing) {
          if (name == "b" && value.empty()) {
            // Bold is bit 1 and italic bit 2, so nested tags combine to 3.
            next.style = static_cast<FontStyle>(static_cast<int>(cur.style) | 1);
            ok = true;
          } else if (name == "i" && value.empty()) {
            next.style = static_cast<FontStyle>(static_cast<int>(cur.style) | 2);
            ok = true;
          } else if (name == "color") {
            ok = ParseColor(value, next.color);
          } else if (name == "size") {
            char* end = nullptr;
            const float v = std::strtof(value.c_str(), &end);
            // The whole value must be a number: "12px" stops at the p and is refused. The range
            // test also refuses NaN.
            ok = !value.empty() && !*end && v > 0 && v < 1000;
            next.size = v;
          } else if (name == "link") {
            // A link changes no style, so no new run is started; only the index of its first
            // character is noted.
            openLinks.emplace_back(value, static_cast<int>(cps_.size()));
            i = close + 1;
            continue;
          }
          if (ok) {
            // The style from before the tag is saved, so closing it restores exactly what
            // surrounded it.
            stack.emplace_back(name, cur);
            cur = next;
            startRun();
            i = close + 1;
            continue;
          }
        } else if (value.empty()) {
          if (name == "link" && !openLinks.empty()) {
            auto [id, first] = openLinks.back();
            openLinks.pop_back();
            links_.push_back(TextLink{id, first, static_cast<int>(cps_.size()) - first});
            i = close + 1;
            continue;
          }
          // In "<b><i>x</b>" the innermost open tag is i, so "</b>" is shown as text and italic
          // stays on.
          if (!stack.empty() && stack.back().first == name) {
            cur = stack.back().second;
            stack.pop_back();
            startRun();
            i = close + 1;
            continue;
          }
        }
        // Not a tag we know (or out of order): shown as written.
      }
    }
    // The offset must be stored before decoding, because DecodeUtf8 moves i to the next character.
    byteOf_.push_back(static_cast<int>(i));
    cps_.push_back(DecodeUtf8(text, i));
    ++runs_.back().count;
    runs_.back().byteEnd = static_cast<int>(i);
  }
  if (!runs_.empty() && runs_.back().count == 0 && runs_.size() > 1) runs_.pop_back();
  // An extra entry for the end of the text makes byteOf_ one longer than cps_.
  byteOf_.push_back(static_cast<int>(text.size()));
  runOf_.assign(cps_.size(), 0);
  // Spreads the runs over their characters, so Layout finds a character's style by index.
  for (size_t r = 0; r < runs_.size(); ++r)
    for (int k = 0; k < runs_[r].count; ++k) runOf_[static_cast<size_t>(runs_[r].first + k)] = static_cast<int>(r);
}

void TextGenerator::Shape(const std::string& text) {
  const size_t n = cps_.size();
  // Advances stay in font units, which keeps them valid for whatever size Layout is asked to use.
  advanceUnits_.assign(n, 0);
  glyphOf_.assign(n, 0);
  // Each run, cut at hard line breaks, is shaped once, straight from the text's own bytes (a run's
  // characters are contiguous there: markup only sits between runs).
  for (const Run& run : runs_) {
    int k = run.first;
    const int end = run.first + run.count;
    while (k < end) {
      int stop = k;
      while (stop < end && cps_[static_cast<size_t>(stop)] != '\n') ++stop;
      if (stop > k) {
        const int from = byteOf_[static_cast<size_t>(k)];
        // At the end of a run its own byteEnd is used: the next character's offset could lie
        // beyond a tag, and the markup would be shaped as text.
        const int to = stop < end ? byteOf_[static_cast<size_t>(stop)] : run.byteEnd;
        shaped_.clear();
        face_->Shape(text.data() + from, to - from, shaped_);
        // Clusters are byte offsets into the shaped piece; walk them alongside the characters.
        size_t cp = static_cast<size_t>(k);
        for (const ShapedGlyph& g : shaped_) {
          const int at = from + static_cast<int>(g.cluster);
          if (byteOf_[cp] > at) {
            while (cp > static_cast<size_t>(k) && byteOf_[cp] > at) --cp;  // right-to-left or reordered runs
          } else {
            while (cp + 1 < static_cast<size_t>(stop) && byteOf_[cp + 1] <= at) ++cp;
          }
          // Advances of glyphs in one cluster add up on one character. When a ligature joins "fi",
          // f holds the full width and i keeps 0.
          advanceUnits_[cp] += static_cast<float>(g.advance);
          // Only the first glyph of a character is kept. Zero means nothing to draw, so the font's
          // glyph 0 is stored as 0xFFFFFFFF and turned back in Layout.
          if (!glyphOf_[cp]) glyphOf_[cp] = g.glyph ? g.glyph : 0xFFFFFFFFu;  // notdef still draws a box
        }
      }
      k = stop + 1;  // past the line break
    }
  }
}

// Needs a face and the results of Parse and Shape for the same text; it replaces the previous
// layout but leaves those results untouched.
void TextGenerator::Layout(const TextSettings& s, float size, bool wrap, bool truncate) {
  lines_.clear();
  chars_.clear();
  glyphs_.clear();
  lineAscent_.clear();
  visibleChars_ = 0;
  sizeUsed_ = size;
  glyphs_.reserve(cps_.size());
  const size_t n = cps_.size();
  chars_.resize(n);
  const float upem = static_cast<float>(face_->unitsPerEm());
  auto sizeOf = [&](size_t c) { float rs = runs_[static_cast<size_t>(runOf_[c])].size; return rs > 0 ? rs : size; };
  auto styleOf = [&](size_t c) { return runs_[static_cast<size_t>(runOf_[c])].style; };
  // Advances in UI units; synthetic bold widens each glyph a little.
  std::vector<float>& adv = adv_;
  adv.resize(n);
  for (size_t c = 0; c < n; ++c) {
    const float sz = sizeOf(c);
    // An advance of 500 in a face of 1000 units per em is 7 at size 14, and bold adds 0.56.
    // Characters with no advance, such as ligature tails, get no bold widening.
    adv[c] = advanceUnits_[c] * sz / upem;
    if ((static_cast<int>(styleOf(c)) & 1) && advanceUnits_[c] > 0) adv[c] += sz * 0.04f;
  }
  const float maxWidth = s.rect.width;
  // Greedy line breaking: [start, end) per line; breaking allowed after index b when canBreakAfter.
  std::vector<Span>& spans = spans_;
  spans.clear();
  auto canBreakAfter = [&](size_t b) {
    if (b + 1 >= n) return true;
    const uint32_t a = cps_[b], next = cps_[b + 1];
    // In a row of spaces only the last one allows a break, so the next line does not begin with a
    // space.
    if (IsSpace(a)) return !IsSpace(next);
    // This comes before the CJK test, so a full stop stays with the ideograph before it and an
    // opening bracket with the one after it.
    if (NoLineStart(next) || NoLineEnd(a)) return false;
    return IsCjk(a) || IsCjk(next) || a == '-';
  };
  size_t start = 0;
  while (n > 0 && start <= n) {
    float width = 0;
    size_t lastBreak = SIZE_MAX;
    size_t c = start;
    bool hard = false;
    for (; c < n; ++c) {
      if (cps_[c] == '\n') {
        hard = true;
        break;
      }
      const float w = width + adv[c];
      // Spaces may hang past the edge; anything else starts a new line, at the last break if any.
      if (wrap && w > maxWidth + 1e-3f && c > start && !IsSpace(cps_[c])) {
        // If "one two" overflows at the w, the last break is the space at 3, so the line is [0, 4)
        // and the next starts at the t. With no break the line is cut before c, and since c is
        // past start each line takes at least one character and the loop moves on.
        if (lastBreak != SIZE_MAX && lastBreak >= start) c = lastBreak + 1;
        break;
      }
      width = w;
      if (canBreakAfter(c)) lastBreak = c;
    }
    // A line break character is in neither span; the next line starts after it.
    spans.push_back({start, c});
    if (hard) start = c + 1;
    else if (c >= n) break;
    else start = c;
    // Text ending in a line break gets an empty last line: "a\n" gives [0, 1) and [2, 2).
    if (start == n && hard) {
      spans.push_back({n, n});
      break;
    }
  }
  // Lines: heights from the largest size on each, positions from the block's alignment.
  const float lineUnits = static_cast<float>(face_->lineHeight()) / upem;
  const float ascUnits = static_cast<float>(face_->ascender()) / upem;
  // Descenders are usually negative in font metrics; the sign is turned to give a distance below
  // the baseline.
  const float descUnits = static_cast<float>(-face_->descender()) / upem;
  float total = 0;
  float widest = 0;
  std::vector<float> widths(spans.size());
  for (size_t l = 0; l < spans.size(); ++l) {
    const Span& sp = spans[l];
    float biggest = 0, w = 0, trailing = 0;
    for (size_t c = sp.start; c < sp.end; ++c) {
      biggest = std::max(biggest, sizeOf(c));
      w += adv[c];
      // The sum restarts at each non-space, leaving the width of the spaces at the line's end. It
      // is taken off so that they do not shift centred or right-aligned text.
      trailing = IsSpace(cps_[c]) ? trailing + adv[c] : 0;
    }
    // An empty line takes its height from its line break character, or from the given size at the
    // end of the text.
    if (biggest == 0) biggest = sp.start < n ? sizeOf(sp.start) : size;
    const float h = biggest * lineUnits * s.lineSpacing;
    // Only whole lines are kept: with a height of 40 and lines of 16, two fit and the third would
    // reach 48. lines_ can therefore be shorter than spans.
    if (truncate && total + h > s.rect.height + 1e-3f) break;
    widths[l] = w - trailing;
    lines_.push_back(TextLineInfo{static_cast<int>(sp.start), h, 0, widths[l]});
    lineAscent_.push_back(biggest * ascUnits);
    total += h;
    widest = std::max(widest, widths[l]);
  }
  extents_ = Vector2{widest, total};
  // The alignment value is read as a three by three grid: 5 gives column 2 and row 1, so
  // right-aligned and vertically centred.
  const int h = static_cast<int>(s.alignment) % 3, v = static_cast<int>(s.alignment) / 3;
  const Rect& r = s.rect;
  // Y grows upwards, so the block starts at its top edge and each line's height is subtracted.
  float top = v == 0 ? r.yMax() : v == 1 ? r.center().y + total / 2 : r.yMin() + total;
  for (size_t l = 0; l < lines_.size(); ++l) {
    TextLineInfo& line = lines_[l];
    line.topY = top;
    const float baseline = top - lineAscent_[l];
    float x = h == 0 ? r.xMin() : h == 1 ? r.center().x - line.width / 2 : r.xMax() - line.width;
    const Span& sp = spans[l];
    for (size_t c = sp.start; c < sp.end; ++c) {
      chars_[c] = TextCharInfo{Vector2{x, baseline}, adv[c]};
      const uint32_t g = glyphOf_[c];
      if (g && !IsSpace(cps_[c])) {
        const float sz = sizeOf(c);
        const Run& run = runs_[static_cast<size_t>(runOf_[c])];
        // The cell is as wide as the advance and runs from descent to ascent at the character's
        // own size, whatever the glyph's shape.
        glyphs_.push_back(TextGlyph{g == 0xFFFFFFFFu ? 0 : g, static_cast<int>(c),
                                    Rect::MinMaxRect(x, baseline - sz * descUnits, x + adv[c], baseline + sz * ascUnits),
                                    Vector2{x, baseline}, sz, run.style, run.color});
      }
      x += adv[c];
    }
    // The line break gets a place at the line's end with no width, so chars_ has a position for it
    // too.
    if (sp.end < n && cps_[sp.end] == '\n') chars_[sp.end] = TextCharInfo{Vector2{x, baseline}, 0};
    // Counts the line break as visible: if only the first line of "ab\ncd" is kept, the result is
    // 3.
    visibleChars_ = static_cast<int>(std::min(n, sp.end + (sp.end < n && cps_[sp.end] == '\n' ? 1 : 0)));
    top -= line.height;
  }
}

// Runs a full layout without truncation and leaves it in the members, so the caller must lay out
// again at the size it settles on.
bool TextGenerator::Fits(const TextSettings& s, float size) {
  const bool wrap = s.horizontalOverflow == HorizontalWrapMode::Wrap;
  Layout(s, size, wrap, false);
  if (extents_.y > s.rect.height + 1e-3f) return false;
  // The width can fail even with wrapping, when a single character is wider than the rectangle.
  return extents_.x <= s.rect.width + 1e-3f;
}

bool TextGenerator::Populate(const std::string& text, const TextSettings& s) {
  face_ = s.face;
  lines_.clear();
  chars_.clear();
  glyphs_.clear();
  extents_ = {0, 0};
  visibleChars_ = 0;
  // The results were cleared above, so without a face the caller finds an empty layout, not the
  // previous one.
  if (!face_) {
    cps_.clear();
    return false;
  }
  Parse(text, s);
  Shape(text);
  // A size that is zero, negative or not finite becomes 14.
  float size = s.fontSize > 0 && std::isfinite(s.fontSize) ? s.fontSize : 14;
  if (s.resizeTextForBestFit) {
    // The largest whole size in [min, max] that fits; the minimum when none does.
    int lo = std::max(1, s.resizeTextMinSize), hi = std::max(lo, s.resizeTextMaxSize), best = lo;
    while (lo <= hi) {
      // Halving assumes that if a size fits, smaller ones do too. From 10 to 40 it tries 25 first,
      // then 33 if that fits or 17 if not, and needs at most five layouts.
      const int mid = (lo + hi) / 2;
      if (Fits(s, static_cast<float>(mid))) {
        best = mid;
        lo = mid + 1;
      } else {
        hi = mid - 1;
      }
    }
    size = static_cast<float>(best);
  }
  // Needed after best fit as well, since the last size tried may not be the best one and was not
  // truncated.
  Layout(s, size, s.horizontalOverflow == HorizontalWrapMode::Wrap, s.verticalOverflow == VerticalWrapMode::Truncate);
  return true;
}

float TextGenerator::GetPreferredWidth(const std::string& text, const TextSettings& settings) {
  TextSettings s = settings;
  // Without wrapping only hard line breaks divide the text, so the result is the widest of those
  // lines at the set font size.
  s.horizontalOverflow = HorizontalWrapMode::Overflow;
  s.verticalOverflow = VerticalWrapMode::Overflow;
  s.resizeTextForBestFit = false;
  if (!Populate(text, s)) return 0;
  return extents_.x;
}

float TextGenerator::GetPreferredHeight(const std::string& text, const TextSettings& settings) {
  TextSettings s = settings;
  // The horizontal mode is kept, so wrapped text is measured at the rectangle's width, while its
  // height sets no limit.
  s.verticalOverflow = VerticalWrapMode::Overflow;
  s.resizeTextForBestFit = false;
  if (!Populate(text, s)) return 0;
  return extents_.y;
}

}  // namespace engine
