/*
 * Stores analytics events once each, however often a client resends them. Open loads the ids
 * already in the file and must come before Receive, which checks a batch, appends the new events
 * as lines and remembers their ids under one lock.
 */
#include "serve/analytics_receiver.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

namespace hearth::serve {

bool AnalyticsReceiver::Open(std::string file, std::string& error) {
  file_ = std::move(file);
  std::ifstream in(file_);
  std::string line;
  while (std::getline(in, line)) {
    auto j = nlohmann::json::parse(line, nullptr, false);
    // Lines that do not parse come back as a discarded value, not an exception, and are skipped.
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
  auto batch = nlohmann::json::parse(body, nullptr, false);
  if (!batch.is_object() || !batch.contains("events") || !batch["events"].is_array())
    return {400, R"({"code":1,"message":"expected {\"events\": [...]}"})"};
  // Checked before anything is written, so one bad event rejects the whole batch.
  for (const auto& e : batch["events"])
    if (!e.is_object() || !e.contains("id") || !e["id"].is_string())
      return {400, R"({"code":1,"message":"every event needs a string id"})"};
  std::lock_guard lock(mutex_);
  std::ofstream out(file_, std::ios::app);
  std::unordered_set<std::string> fresh;
  std::string lines;
  for (const auto& e : batch["events"]) {
    const auto& id = e["id"].get_ref<const std::string&>();
    // seen_ covers earlier batches, `fresh` repeats within this one. Three events with one known
    // give "received":2.
    if (seen_.count(id) || !fresh.insert(id).second) continue;  // a batch sent again
    lines += e.dump();
    lines += '\n';
  }
  out << lines;
  out.flush();
  // Ids count as seen only once written, so a batch that failed here is taken when it comes again.
  if (!out) return {500, R"({"code":1,"message":"cannot write the analytics file"})"};
  seen_.merge(fresh);
  return {200, "{\"code\":0,\"received\":" + std::to_string(lines.empty() ? 0 : std::count(lines.begin(), lines.end(), '\n')) + "}"};
}

}  // namespace hearth::serve
