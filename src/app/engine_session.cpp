/*
 * Brings up and tears down everything a run needs: options, native layer, sound output, engine,
 * screen capture, optional window and script runtime. Start builds these in dependency order and
 * stops at the first failure with a message naming the option where it can. Finish closes the
 * sound output, and the destructor calls it before releasing the rest, so a session that started
 * only partly is still taken down.
 */
#include "app/engine_session.h"

#include "engine/audio/mixer.h"
#include "engine/core/log.h"
#include "engine/native/desktop_backend.h"
#include "engine/native/script_backend.h"
#include "engine/net/http_client.h"
#include "engine/render/screen_capture.h"
#include "host/boot/boot_links.h"
#include "host/common/build_settings.h"
#include "host/platform/device_base.h"
#include "host/res/res_manager.h"

namespace hearth::app {

namespace {

// The native layer the options ask for: the desktop one configured by the build settings, or a script.
bool SetUpNativeLayer(const CommonOptions& options, std::string& error) {
  const auto& settings = Game::BuildSettings::Current();
  // Set ahead of the branch, so it applies with a scripted native layer too.
  Game::Plat::DeviceBase::qqGroupHost = settings.qqGroupHost;
  if (!options.nativeScript.empty()) {
    std::string why;
    auto backend = engine::native::ScriptBackend::Load(options.nativeScript, why);
    if (!backend) {
      error = "--native " + options.nativeScript + ": " + why;
      return false;
    }
    engine::native::NativeLayer::SetBackend(std::move(backend));
    return true;
  }
  engine::native::DesktopSettings desktop;
  desktop.adDelay = settings.nativeAdDelay;
  desktop.adOutcome = settings.nativeAdOutcome;
  desktop.loginFails = settings.nativeLoginFails;
  engine::native::NativeLayer::SetBackend(std::make_unique<engine::native::DesktopBackend>(std::move(desktop)));
  return true;
}

}  // namespace

// Needs the engine and the capture to exist already, since both are dereferenced. A window that
// can't open fails the start, while a missing sound device only logs a warning.
bool EngineSession::OpenWindow(std::string& error) {
  std::string why;
  window_ = engine::PreviewWindow::Open(*engine_, *capture_, why);
  if (!window_) {
    error = "--window: " + why;
    return false;
  }
  // Sound is heard with the window, unless it goes to a file.
  if (!options_.audioOut.empty()) return true;
  // Reached only without an audio file, so the device never replaces the file output that Start
  // installed.
  auto device = engine::audio::OpenSoundDeviceOutput(engine::audio::Mixer::kRate, why);
  if (!device) {
    engine::Log::Warning("the window plays no sound: " + why);
    return true;
  }
  engine::audio::Mixer::Instance().SetOutput(std::move(device));
  audioOpen_ = true;
  engine::Log::Info(std::string("sound to the sound device (") + engine::audio::SoundDeviceDriver() + ")");
  return true;
}

bool EngineSession::Finish(std::string& error) {
  if (!audioOpen_) return true;
  // Cleared before closing, so a second call, such as the destructor's after an explicit Finish,
  // returns true without closing again or repeating the error.
  audioOpen_ = false;
  if (engine::audio::Mixer::Instance().CloseOutput(error)) return true;
  if (options_.audioOut.empty()) return true;  // the sound device keeps nothing
  error = "--audio-out " + options_.audioOut + ": " + error;
  return false;
}

EngineSession::~EngineSession() {
  std::string error;
  if (!Finish(error)) engine::Log::Error(error);
  // Quit, then the scene objects; the script host disposes the runtime when its object goes.
  if (engine_) engine_->NotifyQuit();
  // The resource manager unhooks itself from the scheduler when it goes: before the process's statics do.
  Common::Template::Singleton<Common::Utils::ResManager>::Release();
  // Reverse order of creation: the window was opened on the engine and the capture, and the
  // capture was built on the engine.
  window_.reset();
  capture_.reset();
  engine_.reset();
  // Last, so that errors logged earlier in the teardown can still reach the file.
  engine::Log::CloseFile();
}

bool EngineSession::Start(std::string& error) {
  // Comes first because the steps below read the options and the build settings.
  if (!ApplyCommonOptions(options_, error)) return false;
  engine::net::HttpClient::SetExtraCaFile(Game::BuildSettings::Current().extraCaFile);
  engine::net::HttpClient::SetMaxDecodedSize(Game::BuildSettings::Current().gzipMaxSize);
  if (!SetUpNativeLayer(options_, error)) return false;
  if (!options_.audioOut.empty()) {
    std::string why;
    auto output = engine::audio::OpenWavFileOutput(options_.audioOut, engine::audio::Mixer::kRate, why);
    if (!output) {
      error = "--audio-out " + options_.audioOut + ": " + why;
      return false;
    }
    engine::audio::Mixer::Instance().SetOutput(std::move(output));
    audioOpen_ = true;
  }
  engine::EngineOptions eo;
  eo.frameTime = options_.frameTime;
  eo.fast = options_.fast;
  engine_ = std::make_unique<engine::Engine>(eo);
  capture_ = std::make_unique<engine::ScreenCapture>(*engine_);
  for (const auto& [frame, path] : options_.screenshots) capture_->ScheduleScreenshot(frame, path);
  if (options_.window && !OpenWindow(error)) return false;
  Common::Utils::LuaManager::Instance()->InitLuaEnv();
  Game::ConnectBootLinks();
  return true;
}

}  // namespace hearth::app
