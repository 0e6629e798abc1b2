/*
 * Converts script bundles between their packed form and a list of file keys with their texts.
 * Loading takes two steps: the container is decompressed, then the resulting bytes are checked as
 * UTF-8 and read as one flat JSON object. Packing goes the other way, through a JSON library
 * instead of the hand-written reader. Container errors and malformed JSON both surface as
 * ScriptBundleError, so a caller of the two loading steps can handle them alike.
 */
#include "host/script/script_bundle.h"

#include <nlohmann/json.hpp>
#include <unordered_map>

#include "host/net/lzma_container.h"
#include "host/net/lzma_sdk.h"
#include "host/common/utf8.h"

namespace Common::Utils {
namespace {

// Reads exactly one JSON object whose members are all texts. Hand-written because the bundle is large
// and of one shape: texts are copied a run at a time between escapes.
class FilesReader {
 public:
  FilesReader(std::string_view text, ScriptFiles& out) : p_(text.data()), end_(text.data() + text.size()), out_(out) {}

  void Read() {
    Skip();
    if (p_ == end_ || *p_ != '{') Fail(std::string("the top level is ") + Kind() + ", not an object");
    ++p_;
    Skip();
    if (p_ < end_ && *p_ == '}') {
      ++p_;
    } else {
      while (true) {
        // A comma leads back here, where a quote is required, so a trailing comma as in {"a":"x",}
        // is refused.
        Skip();
        if (p_ == end_ || *p_ != '"') Fail("a member name is missing");
        std::string key = String();
        Skip();
        if (p_ == end_ || *p_ != ':') Fail("':' is missing after \"" + key + "\"");
        ++p_;
        Skip();
        if (p_ == end_ || *p_ != '"') Fail("the value of \"" + key + "\" is " + Kind() + ", not a text");
        std::string value = String();
        // A repeated key keeps its first position but takes the last text: a=1, b=2, a=3 gives
        // a=3, b=2. The index stores positions, not pointers, because out_ may reallocate as it
        // grows. try_emplace copies the key, which leaves it free to be moved into out_ below.
        auto [it, added] = index_.try_emplace(key, out_.size());
        if (added) out_.emplace_back(std::move(key), std::move(value));
        else out_[it->second].second = std::move(value);
        Skip();
        if (p_ < end_ && *p_ == ',') {
          ++p_;
          continue;
        }
        if (p_ < end_ && *p_ == '}') {
          ++p_;
          break;
        }
        Fail("',' or '}' is missing");
      }
    }
    Skip();
    if (p_ != end_) Fail("something follows the object");
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    throw ScriptBundleError("the script bundle is not a JSON object of texts: " + what + " (at byte " +
                            std::to_string(offset()) + ")");
  }
  size_t offset() const { return static_cast<size_t>(p_ - begin_); }
  void Skip() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }
  const char* Kind() const {
    if (p_ == end_) return "missing";
    switch (*p_) {
      case '{': return "an object";
      case '[': return "an array";
      case '"': return "a text";
      case 't': case 'f': return "a boolean";
      case 'n': return "null";
      default: return (*p_ == '-' || (*p_ >= '0' && *p_ <= '9')) ? "a number" : "not JSON";
    }
  }
  unsigned Hex4() {
    if (end_ - p_ < 4) Fail("a \\u escape is cut short");
    // Four digits are shifted in from the left, so 00e9 becomes 0xE9.
    unsigned v = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = *p_++;
      v <<= 4;
      if (c >= '0' && c <= '9') v |= static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f') v |= static_cast<unsigned>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') v |= static_cast<unsigned>(c - 'A' + 10);
      else Fail("a \\u escape has a bad digit");
    }
    return v;
  }
  // Expects a code point up to 0x10FFFF that is not a surrogate; String() rules those out first.
  // For example, 0xE9 takes the two-byte branch and gives C3 A9.
  static void AppendUtf8(std::string& s, unsigned cp) {
    if (cp < 0x80) {
      s += static_cast<char>(cp);
    } else if (cp < 0x800) {
      s += static_cast<char>(0xC0 | (cp >> 6));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      s += static_cast<char>(0xE0 | (cp >> 12));
      s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      s += static_cast<char>(0xF0 | (cp >> 18));
      s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  // At the opening quote; leaves after the closing one.
  std::string String() {
    ++p_;
    std::string s;
    while (true) {
      // The run ends at a quote, a backslash, a control character or the end of input. The
      // unsigned cast keeps bytes of 0x80 and above, parts of multi-byte characters, from
      // comparing as negative and stopping it.
      const char* run = p_;
      while (p_ < end_ && *p_ != '"' && *p_ != '\\' && static_cast<unsigned char>(*p_) >= 0x20) ++p_;
      s.append(run, p_);
      if (p_ == end_) Fail("a text is not closed");
      const char c = *p_++;
      if (c == '"') return s;
      if (c != '\\') {
        // Steps back so that the reported offset is that of the control character itself.
        --p_;
        Fail("a text holds a raw control character");
      }
      if (p_ == end_) Fail("an escape is cut short");
      switch (*p_++) {
        case '"': s += '"'; break;
        case '\\': s += '\\'; break;
        case '/': s += '/'; break;
        case 'b': s += '\b'; break;
        case 'f': s += '\f'; break;
        case 'n': s += '\n'; break;
        case 'r': s += '\r'; break;
        case 't': s += '\t'; break;
        case 'u': {
          unsigned cp = Hex4();
          // Code points above 0xFFFF arrive as two escapes: D83D then DE00 gives 0x10000 + 0xF400
          // + 0x200 = 0x1F600. Either half alone is refused, since encoding it would put invalid
          // UTF-8 into the script text.
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') Fail("a surrogate pair is incomplete");
            p_ += 2;
            const unsigned low = Hex4();
            if (low < 0xDC00 || low > 0xDFFF) Fail("a surrogate pair is incomplete");
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            Fail("a lone surrogate escape");
          }
          AppendUtf8(s, cp);
          break;
        }
        default:
          Fail("an unknown escape");
      }
    }
  }

  const char* p_;
  const char* end_;
  // Must stay declared after p_: members are initialised in declaration order, and this copies the
  // start position before reading moves p_.
  const char* begin_ = p_;
  ScriptFiles& out_;
  std::unordered_map<std::string, size_t> index_;
};

}  // namespace

Bytes UnpackScriptBundle(std::span<const uint8_t> packed) {
  try {
    return LZMASDK::DecompressMemoryZMA(packed);
  } catch (const Lzma::LzmaError& e) {
    throw ScriptBundleError(std::string("the script bundle is not a valid packed container: ") + e.what());
  }
}

ScriptFiles ParseScriptBundle(std::string_view unpacked) {
  // The reader copies bytes of 0x80 and above unchecked, so this check is what guarantees that the
  // texts are valid UTF-8.
  if (!Utf8::IsValid(unpacked)) throw ScriptBundleError("the script bundle is not UTF-8 text");
  ScriptFiles files;
  FilesReader(unpacked, files).Read();
  return files;
}

Bytes PackScriptBundle(const ScriptFiles& files) {
  // Starts as an explicit object so that an empty list is written as {}, not null, which the
  // reader would refuse. The ordered type keeps the files in list order.
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  for (const auto& [key, text] : files) object[key] = text;
  std::string text = object.dump();
  Bytes bytes(text.begin(), text.end());
  return LZMASDK::CompressMemoryLZMA(bytes);
}

}  // namespace Common::Utils
