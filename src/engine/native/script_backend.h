#pragma once
// A native layer played by a Lua file, for tests and for walking through edge cases (a failed log-in, no
// ad ready). The file runs in a Lua state of its own and returns a table of handlers by method name;
// a method it does not handle is answered by the desktop backend.
#include <memory>
#include <string>

#include "engine/native/desktop_backend.h"

struct lua_State;

namespace engine::native {

class ScriptBackend : public Backend {
 public:
  // Loads and runs `file`; nullptr with `error` when it cannot be read, does not compile, raises or
  // returns no table.
  static std::unique_ptr<ScriptBackend> Load(const std::string& file, std::string& error);
  ~ScriptBackend() override;

  const char* name() const override { return "script"; }
  void Init(const std::string& className, std::shared_ptr<MessageProxy> proxy) override;
  Value CallStatic(const std::string& className, const std::string& method, const Args& args) override;
  void OnLowMemory() override;

  // What the script's `native.send` does.
  void Send(std::string command, std::string message, double delay);

 private:
  ScriptBackend() = default;
  // Pushes the handler for `method`; false (nothing pushed) when there is none.
  bool PushHandler(const char* method);
  std::string file_;
  lua_State* L_ = nullptr;
  int handlers_ = -2;  // registry reference
  std::weak_ptr<MessageProxy> proxy_;
  DesktopBackend fallback_;
};

}  // namespace engine::native
