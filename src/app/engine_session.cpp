#include "app/engine_session.h"

#include "engine/core/log.h"
#include "engine/net/http_client.h"
#include "host/boot/build_settings.h"

namespace hearth::app {

EngineSession::~EngineSession() {
  // Scene objects first (their hooks may call into scripts), then the runtime.
  if (engine_) engine_->NotifyQuit();
  engine_.reset();
  runtime_.reset();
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
  runtime_ = std::make_unique<engine::lua::Runtime>();
  engine::lua::Runtime* rt = runtime_.get();
  engine_->AddHook(engine::FramePhase::FrameEnd, [rt] { rt->Tick(); });
  return true;
}

}  // namespace hearth::app
