/*
 * Registers a log listener that stores lines in arrival order, and unregisters it on destruction.
 * Tests read all lines or just the errors, and can clear them between steps.
 */
#pragma once
// Collects the log lines written while it lives (and keeps them off standard error).
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/log.h"

namespace hearth::test {

class LogCapture {
 public:
  LogCapture() {
    engine::Log::SetStandardError(false);
    id_ = engine::Log::AddListener([this](engine::LogType type, std::string_view text) {
      // The view need not outlive the callback, so the text is copied.
      lines_.emplace_back(type, std::string(text));
    });
  }
  ~LogCapture() {
    engine::Log::RemoveListener(id_);
    engine::Log::SetStandardError(true);
  }
  // The listener holds this object's address; a copy would share its id and remove the same
  // listener twice.
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> Errors() const {
    std::vector<std::string> out;
    for (const auto& [type, text] : lines_) {
      if (type == engine::LogType::Error) out.push_back(text);
    }
    return out;
  }
  const std::vector<std::pair<engine::LogType, std::string>>& lines() const { return lines_; }
  void Clear() { lines_.clear(); }

 private:
  int id_ = 0;
  std::vector<std::pair<engine::LogType, std::string>> lines_;
};

}  // namespace hearth::test
