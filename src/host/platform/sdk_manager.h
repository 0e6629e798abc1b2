#pragma once
// The one entry through which host code and scripts start the outside services and report to them.
#include <functional>
#include <optional>
#include <string>

#include "host/common/singleton.h"

namespace Game::SDK {

enum class SDK : int { Vanu = 1, VanuAD = 2, SHUSHU = 3, ByteDance = 4, Appsflyer = 5, Firebase = 6, SHUSHU_PUBLIC = 7 };

class SDKManager : public Common::Template::Singleton<SDKManager> {
 public:
  void Init() override {}
  void InitVanu(std::function<void()> action);
  void InitSDK() {}
  void Track(const std::string& eventName, const std::optional<std::string>& args);
  void Track(SDK emu, const std::string& eventName, const std::optional<std::string>& args);
  void TrackEvent(int trackType, const std::string& eventName, const std::optional<std::string>& args);
  void OnApplicationPause(bool /*pauseStatus*/) {}
  void ReportException(const std::string&, const std::string&, const std::string&) {}
  void PlayAD();
  void LoadingAD();
  void CanncelAD() {}
  bool AdReady();
  void ShowADDebugView();
  void LoginWithoutEvent(const std::string& id);
};

}  // namespace Game::SDK
