/*
 * Hands the text of each "OnAndroidMessage" command to the AndroidWapper singleton, which
 * dispatches it to the scripts.
 */
#include "host/platform/android_message_proxy.h"

#include "host/platform/android_wapper.h"

namespace Game::Plat {

void AndroidMessageProxy::OnMessage(const std::string& command, const std::string& message) {
  if (command != "OnAndroidMessage") return;
  AndroidWapper::Instance()->OnAndroidMessage(message);
}

}  // namespace Game::Plat
