#pragma once
// The analytics events not yet acknowledged by the receiver, kept in a folder so that none is lost to a
// restart or a kill: "queue.jsonl" holds one event a line, each with its sequence number; "acked" holds
// the highest sequence number the receiver acknowledged. Only line offsets stay in memory.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine::analytics {

class EventQueue {
 public:
  // Opens (creating) the folder and reads what an earlier run left, the file in one read; a damaged line
  // is skipped and logged.
  EventQueue(std::string folder, size_t maxEvents);
  ~EventQueue();
  EventQueue(const EventQueue&) = delete;
  EventQueue& operator=(const EventQueue&) = delete;

  // Adds an event (a JSON object text without its sequence number); written out by Flush.
  void Push(std::string_view eventJson);
  // Writes pushed events to the file. Called once a frame and when the buffer grows large.
  void Flush();

  // Up to `max` of the oldest unacknowledged events, as a JSON array text, and the last sequence number
  // in it; 0 when there are none.
  uint64_t Peek(size_t max, std::string& arrayJson);
  // The receiver took everything up to `seq`: remembered on disk, never sent again.
  void Acknowledge(uint64_t seq);

  size_t size() const { return entries_.size() - head_ + pendingCount_; }
  uint64_t acked() const { return acked_; }
  const std::string& folder() const { return folder_; }

 private:
  struct Entry {
    uint64_t seq;
    uint64_t offset;  // of the line in the file
    uint32_t length;  // without the line break
  };
  void Load();
  void Trim();
  void SaveAcked();
  void Compact();
  std::string folder_;
  std::string queuePath_;
  std::string ackPath_;
  size_t maxEvents_;
  int fd_ = -1;
  uint64_t fileSize_ = 0;
  std::vector<Entry> entries_;  // unacknowledged, oldest first; entries_[head_..] are live
  size_t head_ = 0;
  std::string pending_;  // lines pushed since the last flush
  size_t pendingCount_ = 0;
  uint64_t nextSeq_ = 1;
  uint64_t acked_ = 0;
  bool ackUnsaved_ = false;  // acked_ moved past what the file holds (events dropped by the bound)
};

}  // namespace engine::analytics
