/*
 * Sends each line that passes the filter to standard error, to an optional file and then to the
 * listeners, all from one shared state. A mutex held through the whole write keeps lines from
 * different threads apart. It is recursive because a listener may log, or add and remove
 * listeners, on the thread that already holds it.
 */
#include "engine/core/log.h"

#include <algorithm>
#include <mutex>

namespace engine {
namespace {

struct LogState {
  LogType filter = LogType::Log;
  bool standardError = true;
  FILE* file = nullptr;
  int nextListenerId = 1;
  std::vector<std::pair<int, Log::Listener>> listeners;
  bool dispatching = false;
  // The table-text workers may log; lines from several threads must not interleave.
  std::recursive_mutex mutex;
};

LogState& State() {
  static LogState state;
  return state;
}

char Letter(LogType type) {
  switch (type) {
    case LogType::Log: return 'I';
    case LogType::Warning: return 'W';
    default: return 'E';
  }
}

// Errors, assertions and exceptions share the most serious rank.
int Rank(LogType type) {
  // The enum's values do not follow severity (Exception is 4), so filtering compares ranks. With a
  // Warning filter, rank 1, an error (0) passes and a plain log line (2) does not.
  switch (type) {
    case LogType::Warning: return 1;
    case LogType::Log: return 2;
    default: return 0;
  }
}

}  // namespace

bool Log::Passes(LogType type) { return Rank(type) <= Rank(State().filter); }

void Log::Write(LogType type, std::string_view text) {
  LogState& s = State();
  if (!Passes(type)) return;
  std::lock_guard lock(s.mutex);
  const char letter = Letter(type);
  if (s.standardError) {
    // The precision bounds the output because a string_view need not end in a null.
    std::fprintf(stderr, "%c %.*s\n", letter, static_cast<int>(text.size()), text.data());
  }
  if (s.file) {
    std::fprintf(s.file, "%c %.*s\n", letter, static_cast<int>(text.size()), text.data());
    // Flushed per line so that a crash does not lose what was logged before it.
    std::fflush(s.file);
  }
  // Such a nested line still reaches standard error and the file above.
  if (s.dispatching) return;  // a listener that logs must not recurse into the listeners
  s.dispatching = true;
  // Iterates over a copy, since a listener may change the list; one removed during the dispatch
  // can still receive this line.
  auto listeners = s.listeners;
  for (auto& [id, listener] : listeners) {
    try {
      // An exception leaving here would skip the reset of dispatching and silence the listeners
      // for good.
      listener(type, text);
    } catch (...) {
    }
  }
  s.dispatching = false;
}

void Log::SetFilter(LogType filter) { State().filter = filter; }
LogType Log::Filter() { return State().filter; }

int Log::AddListener(Listener listener) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  int id = s.nextListenerId++;
  s.listeners.emplace_back(id, std::move(listener));
  return id;
}

void Log::RemoveListener(int id) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  std::erase_if(s.listeners, [id](const auto& p) { return p.first == id; });
}

void Log::SetStandardError(bool on) { State().standardError = on; }

bool Log::OpenFile(const std::string& path) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  // The old file is closed before the new one opens, so a failed open leaves no file sink at all.
  if (s.file) std::fclose(s.file);
  s.file = std::fopen(path.c_str(), "a");
  return s.file != nullptr;
}

void Log::CloseFile() {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  if (s.file) std::fclose(s.file);
  s.file = nullptr;
}

}  // namespace engine
