#pragma once
// The engine's log: three levels plus assertions and exceptions, a filter, listeners and sinks.
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/format.h"

namespace engine {

// Ordered as the filter reads them: a filter of Log lets everything pass, Error only the serious kinds.
enum class LogType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

class Log {
 public:
  using Listener = std::function<void(LogType, std::string_view)>;

  static void Info(std::string_view text) { Write(LogType::Log, text); }
  static void Warning(std::string_view text) { Write(LogType::Warning, text); }
  static void Error(std::string_view text) { Write(LogType::Error, text); }
  static void Exception(std::string_view text) { Write(LogType::Exception, text); }
  static void Assert(bool condition, std::string_view text) {
    if (!condition) Write(LogType::Assert, text);
  }
  template <typename... Args>
  static void InfoFormat(std::string_view fmt, const Args&... args) {
    if (Passes(LogType::Log)) Write(LogType::Log, Format(fmt, args...));
  }
  template <typename... Args>
  static void WarningFormat(std::string_view fmt, const Args&... args) {
    if (Passes(LogType::Warning)) Write(LogType::Warning, Format(fmt, args...));
  }
  template <typename... Args>
  static void ErrorFormat(std::string_view fmt, const Args&... args) {
    Write(LogType::Error, Format(fmt, args...));
  }

  static void Write(LogType type, std::string_view text);
  static bool Passes(LogType type);

  // Lines of kinds above the filter are dropped; Log passes all, Error passes errors, assertions, exceptions.
  static void SetFilter(LogType filter);
  static LogType Filter();

  static int AddListener(Listener listener);
  static void RemoveListener(int id);

  // Standard error is on by default; a file sink is added by --log-file.
  static void SetStandardError(bool on);
  static bool OpenFile(const std::string& path);
  static void CloseFile();
};

}  // namespace engine
