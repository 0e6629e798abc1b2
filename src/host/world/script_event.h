#pragma once
// The room world's script events go through the script host's one dispatcher.
#include <string>

#include "host/script/lua_manager.h"

namespace Game::World {

template <typename... A>
void SendScriptEvent(const A&... args) {
  Common::Utils::LuaManager::Instance()->DispathcLuaEvent(args...);
}

}  // namespace Game::World
