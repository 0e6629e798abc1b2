#include "host/script/script_bundle.h"

#include <nlohmann/json.hpp>
#include <unordered_map>

#include "host/net/lzma_container.h"
#include "host/net/lzma_sdk.h"
#include "host/net/utf8.h"

namespace Common::Utils {
namespace {

// Takes exactly one object of strings; every other shape stops the parse.
class FilesReader : public nlohmann::json_sax<nlohmann::json> {
 public:
  explicit FilesReader(ScriptFiles& out) : out_(out) {}
  std::string problem;

  bool null() override { return Reject("null"); }
  bool boolean(bool) override { return Reject("a boolean"); }
  bool number_integer(number_integer_t) override { return Reject("a number"); }
  bool number_unsigned(number_unsigned_t) override { return Reject("a number"); }
  bool number_float(number_float_t, const string_t&) override { return Reject("a number"); }
  bool binary(binary_t&) override { return Reject("binary data"); }
  bool start_object(std::size_t) override {
    if (opened_) return Reject("an object");
    opened_ = true;
    return true;
  }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return Reject("an array"); }
  bool end_array() override { return true; }
  bool key(string_t& k) override {
    key_ = std::move(k);
    return true;
  }
  bool string(string_t& s) override {
    if (!opened_) return Reject("a text");
    auto [it, added] = index_.try_emplace(key_, out_.size());
    if (added) out_.emplace_back(std::move(key_), std::move(s));
    else out_[it->second].second = std::move(s);
    return true;
  }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) override {
    problem = "not JSON at byte " + std::to_string(position) + ": " + e.what();
    return false;
  }

 private:
  bool Reject(const char* what) {
    problem = opened_ ? std::string("the value of \"") + key_ + "\" is " + what + ", not a text"
                      : std::string("the top level is ") + what + ", not an object";
    return false;
  }
  ScriptFiles& out_;
  std::unordered_map<std::string, size_t> index_;
  std::string key_;
  bool opened_ = false;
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
  if (!Utf8::IsValid(unpacked)) throw ScriptBundleError("the script bundle is not UTF-8 text");
  ScriptFiles files;
  FilesReader reader(files);
  if (!nlohmann::json::sax_parse(unpacked, &reader) || !reader.problem.empty())
    throw ScriptBundleError("the script bundle is not a JSON object of texts: " +
                            (reader.problem.empty() ? std::string("bad JSON") : reader.problem));
  return files;
}

Bytes PackScriptBundle(const ScriptFiles& files) {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  for (const auto& [key, text] : files) object[key] = text;
  std::string text = object.dump();
  Bytes bytes(text.begin(), text.end());
  return LZMASDK::CompressMemoryLZMA(bytes);
}

}  // namespace Common::Utils
