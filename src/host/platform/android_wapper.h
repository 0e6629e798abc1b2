#pragma once
// Native messages become script events: "FS_ON_ANDROID_MSG" from the Android layer, "FS_ON_IOS_MSG" from
// the iOS one, each with the message text unchanged.
#include <string>

#include "host/common/global_singleton.h"

namespace Game::Plat {

class AndroidWapper : public Common::Template::UGlobalSingleton<AndroidWapper> {
 public:
  void InitWapper();
  void OnAndroidMessage(const std::string& message);
};

class IOSWapper : public Common::Template::UGlobalSingleton<IOSWapper> {
 public:
  void InitWapper();
  void OnIOSMessage(const std::string& message);
};

}  // namespace Game::Plat
