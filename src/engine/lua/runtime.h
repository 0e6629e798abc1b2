#pragma once
// The script runtime: one Lua 5.3 state with the standard libraries, the system's Lua modules on the
// module path, and every registered class bound under its namespace.
#include <lua.hpp>

#include <memory>
#include <string>
#include <vector>

namespace engine::lua {

// Shared by a runtime and the function references into it; cleared when the runtime closes.
struct RuntimeLink {
  lua_State* L = nullptr;
  std::vector<int> pendingRelease;
};

class Runtime {
 public:
  Runtime();
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  lua_State* state() const { return L_; }
  static Runtime* Of(lua_State* L);
  // The live runtime made last (one per process), for engine callbacks that reach scripts; or null.
  static Runtime* Current();

  // Runs a chunk; on error logs it in the host's format and returns false (the message in *error).
  bool DoString(const std::string& code, const std::string& chunkName, std::string& error);
  bool DoFile(const std::string& path, std::string& error);
  // Calls a global function by name with no arguments or one number; false if missing or failed.
  bool CallGlobal(const char* name);
  bool CallGlobal(const char* name, double arg);
  bool HasGlobal(const char* name);

  // Per-frame tick: releases the function references C++ dropped since the last tick.
  void Tick();

  const std::shared_ptr<RuntimeLink>& link() const { return link_; }

  // Formats and logs a Lua error the way the host does: "Lua exception : {0}\n {1}".
  static void LogError(const std::string& message, const std::string& traceback);
  // Last error of a failed call made through this runtime (message, traceback).
  const std::string& lastError() const { return lastError_; }
  void SetLastError(std::string message) { lastError_ = std::move(message); }

 private:
  void BindClasses();
  lua_State* L_ = nullptr;
  std::shared_ptr<RuntimeLink> link_;
  std::string lastError_;
  Runtime* previous_ = nullptr;
};

// For message handlers: pushes the error object at index 1 as text (its __tostring, or what kind of value it
// is) followed by the traceback of the failing frame; returns with those two values on the stack.
void PushMessageAndTraceback(lua_State* L);

}  // namespace engine::lua
