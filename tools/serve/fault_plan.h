#pragma once
// Faults the development server plays on chosen paths, so that clients can be tested against a server
// that fails, stalls, cuts a body short or lies about its length. Read from a JSON file (docs/hearth-serve.md).
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace hearth::serve {

struct Fault {
  std::optional<int> status;                // answer with this status instead
  double stallSeconds = 0;                  // wait before answering
  std::optional<uint64_t> closeAfterBytes;  // close the connection after this many body bytes
  uint64_t extraLength = 0;                 // announce this many bytes more than are sent, then close
  std::optional<uint64_t> times;            // only the first N requests of the path; always if absent
};

class FaultPlan {
 public:
  // False with a message naming the path or key at fault.
  bool Parse(std::string_view json, std::string& error);
  bool Load(const std::string& file, std::string& error);

  // The fault for the next request of `path`, counting it; nothing once its times are used up. Safe to
  // call from the server's threads.
  std::optional<Fault> Take(std::string_view path) const;
  bool empty() const { return faults_.empty(); }

 private:
  struct Entry {
    Fault fault;
    std::unique_ptr<std::atomic<uint64_t>> used = std::make_unique<std::atomic<uint64_t>>(0);
  };
  std::map<std::string, Entry, std::less<>> faults_;
};

}  // namespace hearth::serve
