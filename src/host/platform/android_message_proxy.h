#pragma once
// What the native layer calls with its messages: "OnAndroidMessage" becomes a script event; any other
// command is dropped.
#include "engine/native/native_layer.h"

namespace Game::Plat {

class AndroidMessageProxy : public engine::native::MessageProxy {
 public:
  void OnMessage(const std::string& command, const std::string& message) override;
};

}  // namespace Game::Plat
