#pragma once
// Brings the downloadable content up to date before the scripts start: asks the update-check server
// for a gateway, checks the app version against the server's version file, makes sure the newest
// catalog is cached, downloads the bundles that are missing, then offers the start button.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/async_op.h"
#include "engine/assets/location.h"
#include "engine/core/task.h"
#include "host/common/global_singleton.h"
#include "host/boot/update_view.h"
#include "host/net/http_manager.h"

namespace engine {
struct RuntimeSettings;
}

namespace Game {

class GameLauncher : public Common::Template::UGlobalSingleton<GameLauncher> {
 public:
  // Where the player is in the flow, as the splash shows it.
  enum class FlowState { Checking, StorePrompt, SizePrompt, Downloading, RetryPrompt, Ready, Starting };

  std::string catalogText;
  engine::AsyncOp updateHandler;
  // The splash view, created in Init.
  std::shared_ptr<UpdateView> updater;

  // What the launcher asks of the host around it.
  struct Links {
    // Localised text of a key; without it the language files' text (LocalizationManager) is shown.
    std::function<std::string(const std::string& key)> localize;
    // Quits the application (the store-update popup's confirm).
    std::function<void()> quit;
  };
  static Links& links();

  void Init() override;
  void CheckUpdate();
  void Reset();
  void Show();
  void Hide();
  void EnterGame(bool realy = false);
  void StartLoadGame();

  FlowState state() const { return state_; }
  const std::string& progressText() const { return progressText_; }
  float progress() const { return progress_; }
  // The download in progress: bytes received and the total; every finished download's bytes.
  uint64_t downloadCurrent() const { return downloadCurrent_; }
  float downloadTotal() const { return downloadTotal_; }
  uint64_t downloadedBytes() const { return downloadedBytes_; }

  static std::string FormatSize(float size);
  // floor(current / total * 10000) / 100: two decimals at most, never rounded up.
  static double Percent(float current, float total);

 private:
  engine::Task CheckCDN();
  engine::Task GetDownloadServerUrl(size_t index, Common::Utils::Pairs form);
  engine::Task CheckAssetCatalog();
  engine::Task LoadRuntimeData();
  void CheckVersion(std::shared_ptr<engine::RuntimeSettings> runTimeData);
  engine::Task CheckCatalog(std::shared_ptr<engine::RuntimeSettings> runTimeData);
  void DownloadCatalogs(const std::string& url, const std::string& cachePath);
  engine::Task UpdateCatalogs(std::string cachePath);
  engine::Task CheckUpdateHandler(bool ignoreHint);
  engine::Task GetDownloadSize(std::vector<engine::LocationPtr> keyList, bool ignoreHint);
  engine::Task DownloadFiles(std::vector<engine::LocationPtr> keyList, float totalSize);

  // The retry prompt of a step that failed: confirm runs the step again, cancel enters the game with
  // what is installed or cached.
  void ShowRetry(std::function<void()> retry);
  std::string Text(const std::string& key) const;
  void SetProgress(float percent);
  void SetProgressText(const std::string& text);
  void Track(int step);

  FlowState state_ = FlowState::Checking;
  std::string progressText_;
  float progress_ = 0;
  uint64_t downloadCurrent_ = 0, downloadedBytes_ = 0;
  float downloadTotal_ = 0;
  std::shared_ptr<engine::RuntimeSettings> runTimeData_;
};

}  // namespace Game
