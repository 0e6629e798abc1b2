#include "app/engine_session.h"

#include "engine/core/log.h"
#include "engine/net/http_client.h"
#include "host/boot/build_settings.h"
#include "host/res/res_manager.h"

namespace hearth::app {

EngineSession::~EngineSession() {
  // Quit, then the scene objects; the script host disposes the runtime when its object goes.
  if (engine_) engine_->NotifyQuit();
  // The resource manager unhooks itself from the scheduler when it goes: before the process's statics do.
  Common::Template::Singleton<Common::Utils::ResManager>::Release();
  engine_.reset();
  engine::Log::CloseFile();
}

bool EngineSession::Start(std::string& error) {
  if (!ApplyCommonOptions(options_, error)) return false;
  engine::net::HttpClient::SetExtraCaFile(Game::BuildSettings::Current().extraCaFile);
  engine::net::HttpClient::SetMaxDecodedSize(Game::BuildSettings::Current().gzipMaxSize);
  engine::EngineOptions eo;
  eo.frameTime = options_.frameTime;
  eo.fast = options_.fast;
  engine_ = std::make_unique<engine::Engine>(eo);
  Common::Utils::LuaManager::Instance()->InitLuaEnv();
  return true;
}

}  // namespace hearth::app
