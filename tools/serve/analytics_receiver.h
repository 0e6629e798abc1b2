#pragma once
// The analytics receiver of `hearth serve`: takes batches of events and appends each event it has not
// seen before (by its id) to a JSON-lines file. Safe to call from the server's threads.
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>

namespace hearth::serve {

class AnalyticsReceiver {
 public:
  // Nesting of a batch (the batch object and its events array count): deeper batches are refused, since
  // writing an event out recurses once per level.
  static constexpr int kMostDepth = 64;

  // Reads the ids already in `file` (it may not exist yet); false with a message when it cannot be opened.
  bool Open(std::string file, std::string& error);

  struct Answer {
    int status;
    std::string body;
  };
  // One POSTed batch: {"appId": ..., "events": [{"id": ..., ...}, ...]}.
  Answer Receive(std::string_view body);

 private:
  std::mutex mutex_;
  std::string file_;
  std::unordered_set<std::string> seen_;
};

}  // namespace hearth::serve
