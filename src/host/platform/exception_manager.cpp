#include "host/platform/exception_manager.h"

#include <execinfo.h>

#include <cstdlib>
#include <lua.hpp>

#include "engine/core/log.h"
#include "engine/lua/runtime.h"
#include "host/script/lua_manager.h"

namespace Game::SDK {
namespace {

constexpr std::string_view kLuaPrefix = "Lua exception : ";
constexpr std::string_view kLuaTraceStart = "\n stack traceback:";

// The traceback part of a line in the host's script-error form, or nothing.
std::optional<std::string> LuaTracebackIn(std::string_view text) {
  if (text.substr(0, kLuaPrefix.size()) != kLuaPrefix) return std::nullopt;
  const size_t at = text.rfind(kLuaTraceStart);
  if (at == std::string_view::npos) return std::nullopt;
  return std::string(text.substr(at + 2));  // after "\n "
}

// The stack of the script running now, or nothing when no script frame is active.
std::optional<std::string> RunningScriptStack() {
  if (Common::Utils::LuaManager::IsNull()) return std::nullopt;
  engine::lua::Runtime* env = Common::Utils::LuaManager::Instance()->LuaEnv();
  lua_State* L = env ? env->state() : nullptr;
  lua_Debug ar;
  if (!L || !lua_getstack(L, 0, &ar) || !lua_checkstack(L, 10)) return std::nullopt;
  luaL_traceback(L, L, nullptr, 0);
  std::string trace = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
  lua_pop(L, 1);
  return trace;
}

// Native frames, innermost first (the log's own frames included: how many there are depends on inlining).
std::string NativeStack() {
  void* frames[48];
  const int n = backtrace(frames, 48);
  char** names = backtrace_symbols(frames, n);
  if (!names) return {};
  std::string trace;
  for (int i = 0; i < n; ++i) {
    trace += names[i];
    trace += '\n';
  }
  std::free(names);
  return trace;
}

}  // namespace

std::string ExceptionManager::TraceOf(std::string_view text, bool onMainThread) {
  if (auto lua = LuaTracebackIn(text)) return *lua;
  if (onMainThread)
    if (auto running = RunningScriptStack()) return *running;
  return NativeStack();
}

void ExceptionManager::OnEnable() {
  if (listener_) return;
  mainThread_ = std::this_thread::get_id();
  listener_ = engine::Log::AddListener([this](engine::LogType type, std::string_view text) {
    if (type == engine::LogType::Warning || type == engine::LogType::Log) return;
    if (std::this_thread::get_id() == mainThread_) {
      if (m_exceptionToLuaCmd && !forwarding_) Forward(std::string(text), TraceOf(text, true));
      return;
    }
    // Another thread touches neither the scripts nor the event name; the next frame forwards it.
    std::string trace = TraceOf(text, false);
    std::lock_guard lock(pendingMutex_);
    if (pending_.size() >= kMaxPending) return;
    pending_.emplace_back(std::string(text), std::move(trace));
    hasPending_ = true;
  });
}

void ExceptionManager::Update() {
  if (!hasPending_) return;
  std::vector<std::pair<std::string, std::string>> now;
  {
    std::lock_guard lock(pendingMutex_);
    now.swap(pending_);
    hasPending_ = false;
  }
  for (auto& [text, trace] : now) Forward(std::move(text), std::move(trace));
}

void ExceptionManager::Forward(std::string text, std::string trace) {
  if (!m_exceptionToLuaCmd || forwarding_ || Common::Utils::LuaManager::IsNull()) return;
  forwarding_ = true;
  Common::Utils::LuaManager::Instance()->DispathcLuaEvent(*m_exceptionToLuaCmd, std::move(text), std::move(trace));
  forwarding_ = false;
}

void ExceptionManager::OnDisable() {
  if (listener_) engine::Log::RemoveListener(listener_);
  listener_ = 0;
}

ExceptionManager::~ExceptionManager() { OnDisable(); }

}  // namespace Game::SDK
