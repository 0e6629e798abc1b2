#include "host/platform/exception_manager.h"

#include "engine/core/log.h"
#include "host/script/lua_manager.h"

namespace Game::SDK {

void ExceptionManager::OnEnable() {
  if (listener_) return;
  listener_ = engine::Log::AddListener([this](engine::LogType type, std::string_view text) {
    if (type == engine::LogType::Warning || type == engine::LogType::Log) return;
    if (!m_exceptionToLuaCmd || forwarding_ || Common::Utils::LuaManager::IsNull()) return;
    forwarding_ = true;
    // The engine's log carries no stack trace of its own: the trace value is empty.
    Common::Utils::LuaManager::Instance()->DispathcLuaEvent(*m_exceptionToLuaCmd, std::string(text), std::string());
    forwarding_ = false;
  });
}

void ExceptionManager::OnDisable() {
  if (listener_) engine::Log::RemoveListener(listener_);
  listener_ = 0;
}

ExceptionManager::~ExceptionManager() { OnDisable(); }

}  // namespace Game::SDK
