#pragma once
// Forwards the engine's error log to the scripts as the script event the scripts named.
#include <optional>
#include <string>

#include "host/common/global_singleton.h"

namespace Game::SDK {

class ExceptionManager : public Common::Template::UGlobalSingleton<ExceptionManager> {
 public:
  std::optional<std::string> m_exceptionToLuaCmd;
  void SetExceptionCallback(const std::optional<std::string>& ac) { m_exceptionToLuaCmd = ac; }
  void OnEnable() override;
  void OnDisable() override;
  ~ExceptionManager() override;

 private:
  int listener_ = 0;
  bool forwarding_ = false;  // an error raised while forwarding is not forwarded again
};

}  // namespace Game::SDK
