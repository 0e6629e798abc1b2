/*
 * Sends both platforms' messages through one Dispatch helper, which gives the event name and text
 * to the script manager; the InitWapper methods just log.
 */
#include "host/platform/android_wapper.h"

#include "engine/core/log.h"
#include "host/script/lua_manager.h"

namespace Game::Plat {
namespace {
void Dispatch(const char* event, const std::string& message) {
  // A message that arrives while no script manager exists is dropped, not queued for later.
  if (!Common::Utils::LuaManager::IsNull())
    Common::Utils::LuaManager::Instance()->DispathcLuaEvent(std::string(event), message);
}
}  // namespace

void AndroidWapper::InitWapper() { engine::Log::Info("AndroidWapper InitWapper"); }
void AndroidWapper::OnAndroidMessage(const std::string& message) { Dispatch("FS_ON_ANDROID_MSG", message); }
void IOSWapper::InitWapper() { engine::Log::Info("IOSWapper InitWapper"); }
void IOSWapper::OnIOSMessage(const std::string& message) { Dispatch("FS_ON_IOS_MSG", message); }

}  // namespace Game::Plat
