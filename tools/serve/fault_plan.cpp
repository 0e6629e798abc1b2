/*
 * Turns a JSON object of request paths into a table of faults and hands them out request by
 * request. Load reads the file and leaves the checking to Parse, which fills the table that Take
 * looks up. Parse replaces the table without a lock, so it has to finish before requests call
 * Take; from then on only the atomic per-path counters change.
 */
#include "serve/fault_plan.h"

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

namespace hearth::serve {

namespace {

// Accepts 0 up to the int64 maximum: a larger unsigned value turns negative in the signed read and
// is refused, as are 3.0 and "3".
bool ReadCount(const nlohmann::json& v, uint64_t& out) {
  if (!v.is_number_integer() || v.get<int64_t>() < 0) return false;
  out = v.get<uint64_t>();
  return true;
}

}  // namespace

bool FaultPlan::Parse(std::string_view text, std::string& error) {
  // With exceptions off, a syntax error comes back as a discarded value.
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    error = "faults: the file must hold one JSON object of path to fault";
    return false;
  }
  // Filled aside and moved in at the end, so a bad entry leaves the earlier plan and its counts
  // untouched.
  std::map<std::string, Entry, std::less<>> parsed;
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    const std::string& path = it.key();
    const auto& spec = it.value();
    auto fail = [&](const std::string& why) {
      error = "faults: " + path + ": " + why;
      return false;
    };
    if (path.empty() || path.front() != '/') return fail("a path starts with /");
    if (!spec.is_object() || spec.empty()) return fail("the fault is an object with at least one key");
    Entry entry;
    Fault& f = entry.fault;
    for (auto k = spec.begin(); k != spec.end(); ++k) {
      const std::string& key = k.key();
      const auto& v = k.value();
      uint64_t n = 0;
      if (key == "status") {
        if (!v.is_number_integer() || v.get<int64_t>() < 100 || v.get<int64_t>() > 599)
          return fail("status is a whole number from 100 to 599");
        f.status = v.get<int>();
      } else if (key == "stall_seconds") {
        if (!v.is_number() || v.get<double>() < 0 || v.get<double>() > 3600)
          return fail("stall_seconds is a number from 0 to 3600");
        f.stallSeconds = v.get<double>();
      } else if (key == "close_after_bytes") {
        if (!ReadCount(v, n)) return fail("close_after_bytes is a whole number of 0 or more");
        f.closeAfterBytes = n;
      } else if (key == "extra_length") {
        if (!ReadCount(v, n) || n == 0) return fail("extra_length is a whole number of 1 or more");
        f.extraLength = n;
      } else if (key == "times") {
        if (!ReadCount(v, n) || n == 0) return fail("times is a whole number of 1 or more");
        f.times = n;
      } else {
        return fail("unknown key " + key);
      }
    }
    parsed.emplace(path, std::move(entry));
  }
  faults_ = std::move(parsed);
  return true;
}

bool FaultPlan::Load(const std::string& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "faults: cannot read " + file;
    return false;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return Parse(text, error);
}

std::optional<Fault> FaultPlan::Take(std::string_view path) const {
  auto it = faults_.find(path);
  if (it == faults_.end()) return std::nullopt;
  const Entry& e = it->second;
  // fetch_add gives the count before this request: with "times" 2 the first two calls see 0 and 1
  // and get the fault, the third sees 2 and gets nothing. Two threads never draw the same number.
  uint64_t n = e.used->fetch_add(1);
  if (e.fault.times && n >= *e.fault.times) return std::nullopt;
  return e.fault;
}

}  // namespace hearth::serve
