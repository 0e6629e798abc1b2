// The host's own events and the one road they take to the scripts.
#include "host/net/http_manager.h"
#include "host/script/lua_manager.h"

namespace Common::Utils {

void LuaManager::ConnectEventSources() {
  // Cloud-save transfers: the caller's completion name, then the completed request.
  HTTPManager::scriptEvents() = [](const std::string& cmd, Request request) {
    if (!LuaManager::IsNull()) LuaManager::Instance()->DispathcLuaEvent(cmd, request);
  };
}

}  // namespace Common::Utils
