#include "serve/analytics_receiver.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

namespace hearth::serve {

namespace {

// Parses `text` unless it nests deeper than the receiver takes; `tooDeep` says which of the two failed.
nlohmann::json ParseBounded(std::string_view text, bool& tooDeep) {
  struct DepthCheck : nlohmann::json_sax<nlohmann::json> {
    int depth = 0;
    bool deep = false;
    bool Enter() {
      deep = ++depth > AnalyticsReceiver::kMostDepth;
      return !deep;
    }
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return Enter(); }
    bool key(string_t&) override { return true; }
    bool end_object() override { return --depth, true; }
    bool start_array(std::size_t) override { return Enter(); }
    bool end_array() override { return --depth, true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }
  } check;
  // The check runs first so that nothing deep is ever built.
  nlohmann::json::sax_parse(text, &check);
  tooDeep = check.deep;
  if (tooDeep) return nlohmann::json(nlohmann::json::value_t::discarded);
  return nlohmann::json::parse(text, nullptr, false);
}

// True when the file is empty or missing or ends with a line break, so that an append starts a line.
bool EndsWithLineBreak(const std::string& file) {
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in || in.tellg() <= 0) return true;
  in.seekg(-1, std::ios::end);
  char last = 0;
  return !in.get(last) || last == '\n';
}

}  // namespace

bool AnalyticsReceiver::Open(std::string file, std::string& error) {
  file_ = std::move(file);
  std::ifstream in(file_);
  std::string line;
  while (std::getline(in, line)) {
    bool deep = false;
    auto j = ParseBounded(line, deep);
    if (j.is_object() && j.contains("id") && j["id"].is_string()) seen_.insert(j["id"].get<std::string>());
  }
  std::ofstream out(file_, std::ios::app);
  if (!out) {
    error = "cannot write the analytics file '" + file_ + "'";
    return false;
  }
  return true;
}

AnalyticsReceiver::Answer AnalyticsReceiver::Receive(std::string_view body) {
  bool tooDeep = false;
  auto batch = ParseBounded(body, tooDeep);
  if (tooDeep)
    return {400, "{\"code\":1,\"message\":\"the batch is nested deeper than " + std::to_string(kMostDepth) + " levels\"}"};
  if (!batch.is_object() || !batch.contains("events") || !batch["events"].is_array())
    return {400, R"({"code":1,"message":"expected {\"events\": [...]}"})"};
  for (const auto& e : batch["events"])
    if (!e.is_object() || !e.contains("id") || !e["id"].is_string())
      return {400, R"({"code":1,"message":"every event needs a string id"})"};
  std::lock_guard lock(mutex_);
  std::unordered_set<std::string> fresh;
  std::string lines;
  for (const auto& e : batch["events"]) {
    const auto& id = e["id"].get_ref<const std::string&>();
    if (seen_.count(id) || !fresh.insert(id).second) continue;  // a batch sent again
    lines += e.dump();
    lines += '\n';
  }
  const auto received = fresh.size();
  if (!lines.empty()) {
    // A write cut short (a full disk, a kill) leaves a partial last line; the next event starts its own.
    if (!EndsWithLineBreak(file_)) lines.insert(lines.begin(), '\n');
    std::ofstream out(file_, std::ios::app | std::ios::binary);
    out << lines;
    out.flush();
    // Ids count as seen only once written, so a batch that failed here is taken when it comes again.
    if (!out) return {500, R"({"code":1,"message":"cannot write the analytics file"})"};
  }
  seen_.merge(fresh);
  return {200, "{\"code\":0,\"received\":" + std::to_string(received) + "}"};
}

}  // namespace hearth::serve
