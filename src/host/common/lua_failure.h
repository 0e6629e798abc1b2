#pragma once
// A script error as the host carries it: the message, the traceback of the failing frame, and the
// exceptions that pass one on (free of the runtime's headers, for code that only hands errors along).
#include <stdexcept>
#include <string>
#include <utility>

namespace Common::Utils {

struct LuaFailure {
  std::string message;
  std::string traceback;
};

// An error of script code that a host operation passes on to its caller (already logged if it should be).
class LuaException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An error raised by a script callback that the host called, not yet logged: a caller inside a script
// passes it on as that script's error (the message); a caller with no script above it (a frame-stepped
// task) logs it in the host's form with its traceback.
class ScriptCallbackError : public LuaException {
 public:
  explicit ScriptCallbackError(LuaFailure failure) : LuaException(failure.message), failure_(std::move(failure)) {}
  const LuaFailure& failure() const { return failure_; }

 private:
  LuaFailure failure_;
};

// The host's Lua error line: "Lua exception : {0}\n {1}".
void LogLuaFailure(const LuaFailure& failure);

}  // namespace Common::Utils
