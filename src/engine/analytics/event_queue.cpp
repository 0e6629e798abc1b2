#include "engine/analytics/event_queue.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <memory>

#include "engine/core/atomic_file_writer.h"
#include "engine/core/log.h"

namespace engine::analytics {
namespace {

namespace fs = std::filesystem;
// Push flushes by itself once this many bytes wait.
constexpr size_t kFlushAt = 64 * 1024;
constexpr std::string_view kSeqPrefix = "{\"seq\":";

// The sequence number at the start of a line we wrote; 0 for a line that is not ours. Read at start for
// every waiting line, so the digits are taken by hand (at most 19: no overflow).
uint64_t SeqOf(std::string_view line) {
  if (line.size() < kSeqPrefix.size() + 2 || line.substr(0, kSeqPrefix.size()) != kSeqPrefix || line.back() != '}')
    return 0;
  uint64_t seq = 0;
  size_t i = kSeqPrefix.size();
  const size_t last = std::min(line.size() - 1, kSeqPrefix.size() + 19);
  for (; i < last && line[i] >= '0' && line[i] <= '9'; ++i) seq = seq * 10 + static_cast<uint64_t>(line[i] - '0');
  if (i == kSeqPrefix.size() || (line[i] != ',' && line[i] != '}')) return 0;
  return seq;
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    // write may take only part of the data, so the loop goes on from where it stopped.
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// The whole of an open file in one read (more only if the kernel returns less), into memory that is not
// cleared first. False on an I/O error.
struct FileText {
  std::unique_ptr<char[]> data;
  size_t size = 0;
  std::string_view view() const { return {data.get(), size}; }
};

bool ReadAll(int fd, FileText& out) {
  out = FileText{};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  const size_t want = static_cast<size_t>(st.st_size);
  out.data = std::make_unique_for_overwrite<char[]>(want + 1);
  while (out.size < want) {
    ssize_t n = ::pread(fd, out.data.get() + out.size, want - out.size, static_cast<off_t>(out.size));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    out.size += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

EventQueue::EventQueue(std::string folder, size_t maxEvents)
    : folder_(std::move(folder)), maxEvents_(maxEvents == 0 ? 1 : maxEvents) {
  std::error_code ec;
  fs::create_directories(folder_, ec);
  queuePath_ = (fs::path(folder_) / "queue.jsonl").string();
  ackPath_ = (fs::path(folder_) / "acked").string();
  Load();
}

EventQueue::~EventQueue() {
  Flush();
  SaveAcked();
  if (fd_ >= 0) ::close(fd_);
}

void EventQueue::Load() {
  FileText file;
  if (int fd = ::open(ackPath_.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
    if (ReadAll(fd, file)) {
      uint64_t v = 0;
      const char* b = file.data.get();
      if (std::from_chars(b, b + file.size, v).ec == std::errc()) acked_ = v;
    }
    ::close(fd);
  }
  // The file is read once, whole; the same descriptor then appends.
  fd_ = ::open(queuePath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ >= 0 && !ReadAll(fd_, file)) {
    // Never cut a file that could not be read: it may hold events a later start can still send.
    ::close(fd_);
    fd_ = -1;
    file = FileText{};
  } else if (fd_ < 0) {
    file = FileText{};
  }
  std::string_view text = file.view();
  const size_t readSize = text.size();
  // A line cut by a kill is dropped: it was never whole, so it was never acknowledged either.
  size_t end = text.rfind('\n');
  end = end == std::string::npos ? 0 : end + 1;
  if (end < text.size()) {
    Log::Warning("analytics: dropped an event cut short in " + queuePath_);
    text = text.substr(0, end);
  }
  size_t damaged = 0;
  uint64_t maxSeq = acked_;
  size_t pos = 0;
  std::vector<Entry> live;
  while (pos < text.size()) {
    const char* at = static_cast<const char*>(std::memchr(text.data() + pos, '\n', text.size() - pos));
    const size_t nl = static_cast<size_t>(at - text.data());
    std::string_view line(text.data() + pos, nl - pos);
    uint64_t seq = SeqOf(line);
    if (seq == 0) {
      ++damaged;
    } else {
      maxSeq = std::max(maxSeq, seq);
      if (seq > acked_) live.push_back({seq, pos, static_cast<uint32_t>(line.size())});
    }
    pos = nl + 1;
  }
  if (damaged) Log::Warning("analytics: skipped " + std::to_string(damaged) + " damaged lines in " + queuePath_);
  nextSeq_ = maxSeq + 1;
  if (fd_ < 0) {
    Log::Error("analytics: cannot open " + queuePath_ + "; events are kept in memory only");
  } else if ((text.size() != readSize && ::ftruncate(fd_, static_cast<off_t>(text.size())) != 0) ||
             ::lseek(fd_, 0, SEEK_END) < 0) {
    Log::Error("analytics: cannot prepare " + queuePath_);
  }
  fileSize_ = text.size();
  entries_ = std::move(live);
  head_ = 0;
  Trim();
}

void EventQueue::Push(std::string_view eventJson) {
  // Only the outer braces are checked, and other text is dropped without a log line.
  if (eventJson.size() < 2 || eventJson.front() != '{' || eventJson.back() != '}') return;
  char num[24];
  auto [p, ec] = std::to_chars(num, num + sizeof num, nextSeq_++);
  pending_ += kSeqPrefix;
  pending_.append(num, p);
  // With number 5, {"a":1} becomes {"seq":5,"a":1}, while {} becomes {"seq":5} and needs no comma.
  if (eventJson.size() > 2) pending_ += ',';
  pending_.append(eventJson.substr(1));
  pending_ += '\n';
  ++pendingCount_;
  if (pending_.size() >= kFlushAt) Flush();
}

void EventQueue::Flush() {
  if (pending_.empty()) return;
  if (fd_ < 0 || !WriteAll(fd_, pending_.data(), pending_.size())) {
    if (fd_ >= 0) {
      // Whatever part went out is cut off again, so the file holds whole lines only.
      if (::ftruncate(fd_, static_cast<off_t>(fileSize_)) != 0 || ::lseek(fd_, 0, SEEK_END) < 0)
        Log::Error("analytics: cannot restore " + queuePath_);
      Log::Error("analytics: cannot write " + queuePath_ + "; will retry");
    }
    // Kept for the next try, but bounded like the file.
    while (pendingCount_ > maxEvents_) {
      // Removes the first line, the oldest one.
      pending_.erase(0, pending_.find('\n') + 1);
      --pendingCount_;
    }
    Trim();
    return;
  }
  size_t pos = 0;
  while (pos < pending_.size()) {
    size_t nl = pending_.find('\n', pos);
    std::string_view line(pending_.data() + pos, nl - pos);
    // Offsets count from the file's old end: with fileSize_ 100, a first line of 20 characters
    // sits at 100 and the next at 121.
    entries_.push_back({SeqOf(line), fileSize_ + pos, static_cast<uint32_t>(line.size())});
    pos = nl + 1;
  }
  fileSize_ += pending_.size();
  // Emptied before Trim, which can reach Compact and so Flush again; lines still here would be
  // written twice.
  pending_.clear();
  pendingCount_ = 0;
  Trim();
}

void EventQueue::Trim() {
  size_t live = entries_.size() - head_;
  if (live + pendingCount_ <= maxEvents_ || live == 0) return;
  size_t drop = std::min(live, live + pendingCount_ - maxEvents_);
  head_ += drop;
  Log::Warning("analytics: the queue is full; dropped the " + std::to_string(drop) + " oldest events");
  // Dropped, not delivered: remembered in memory now and on disk with the next acknowledgement, the
  // compaction or the exit. A kill before that only brings them back to be dropped again at the next
  // start; what the receiver acknowledged is always written at once.
  const uint64_t seq = entries_[head_ - 1].seq;
  if (seq <= acked_) return;
  acked_ = seq;
  ackUnsaved_ = true;
  if (head_ >= 1024 && head_ * 2 >= entries_.size()) Compact();
}

void EventQueue::SaveAcked() {
  if (!ackUnsaved_) return;
  ackUnsaved_ = false;
  try {
    AtomicFileWriter w(ackPath_);
    std::string text = std::to_string(acked_) + "\n";
    w.Write(text.data(), text.size());
    w.Commit();
  } catch (const std::exception& e) {
    Log::Error(std::string("analytics: cannot record acknowledged events: ") + e.what());
  }
}

uint64_t EventQueue::Peek(size_t max, std::string& arrayJson) {
  // Events are read back from the file, so the buffer has to be written first.
  Flush();
  arrayJson = "[";
  uint64_t last = 0;
  int fd = ::open(queuePath_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    arrayJson.clear();
    return 0;
  }
  std::string line;
  for (size_t i = head_; i < entries_.size() && i < head_ + max; ++i) {
    const Entry& e = entries_[i];
    line.resize(e.length);
    // A failed read ends the batch, and the events read before it are still returned.
    if (::pread(fd, line.data(), e.length, static_cast<off_t>(e.offset)) != static_cast<ssize_t>(e.length)) break;
    if (last) arrayJson += ',';
    arrayJson += line;
    last = e.seq;
  }
  ::close(fd);
  arrayJson += ']';
  return last;
}

void EventQueue::Acknowledge(uint64_t seq) {
  if (seq <= acked_) {
    SaveAcked();
    return;
  }
  acked_ = seq;
  ackUnsaved_ = true;
  SaveAcked();
  while (head_ < entries_.size() && entries_[head_].seq <= acked_) ++head_;
  if (head_ >= 1024 && head_ * 2 >= entries_.size()) Compact();
}

// Rewrites the file with the live lines only. The acknowledged number needs no change: lines carry theirs.
void EventQueue::Compact() {
  Flush();
  // The dropped lines go from the file now, so their number must be on disk first.
  SaveAcked();
  std::string kept;
  std::vector<Entry> moved;
  int in = ::open(queuePath_.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return;
  std::string line;
  for (size_t i = head_; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    line.resize(e.length);
    if (::pread(in, line.data(), e.length, static_cast<off_t>(e.offset)) != static_cast<ssize_t>(e.length)) {
      ::close(in);
      return;
    }
    moved.push_back({e.seq, kept.size(), e.length});
    kept += line;
    kept += '\n';
  }
  ::close(in);
  try {
    AtomicFileWriter w(queuePath_);
    w.Write(kept.data(), kept.size());
    w.Commit();
  } catch (const std::exception& e) {
    Log::Error(std::string("analytics: cannot compact the queue: ") + e.what());
    return;
  }
  if (fd_ >= 0) ::close(fd_);
  fd_ = ::open(queuePath_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  fileSize_ = kept.size();
  entries_ = std::move(moved);
  head_ = 0;
}

}  // namespace engine::analytics
