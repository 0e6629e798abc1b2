#pragma once
// The splash: logo animation, then the splash panel with status and progress texts, the progress bar
// with its handle and the start button.
#include <functional>
#include <string>

#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/image.h"
#include "engine/audio/audio_source.h"
#include "host/boot/base_view.h"


namespace Game {

class UpdateView : public BaseView {
 public:
  // Where the splash meets subsystems built on it; each fills its own.
  struct Links {
    // The start button's call into the launcher (StartLoadGame of GameLauncher).
    std::function<void()> startLoadGame;
    // Called when the logo has ended and the panel exists (default: Execute of GameAuthView).
    std::function<void()> afterLogo;
  };
  static Links& links();

  std::string Path() const override { return "Splash/Splash"; }
  std::string Name() const override { return "Launcher"; }

  // Starts the splash loading task on the task runner; also fills the script host's progress hand-off.
  void Init() override;
  void InitSplash();
  void GameAuth();
  void SetProgress(float value);  // percent, 0..100
  void SetProgressText(const std::string& txt);
  void SetStatusText(const std::string& txt);
  void SetAnnouncementText(const std::string& txt);
  void Reset();
  void StartHotUpdate();
  void ShowLoadGameView();
  engine::SceneObject* GetGo(const std::string& name);
  // The logo animation's end ("logo_end").
  void LogoAnimCompleted();
  void DestoryAnimGO();
  void Hide() override;
  void Close() override;
  ~UpdateView() override;

  // Read access for the launcher, scripts and tests.
  bool animationComplete = false;
  engine::SceneObject* animGo() const { return animGo_.get(); }
  engine::SceneObject* splashLoadingGo() const { return splashLoadingGo_.get(); }
  engine::Button* StartBtn() const { return StartBtn_.get(); }
  engine::Image* FillImg() const { return FillImg_.get(); }
  engine::SceneObject* LoadingRect() const { return LoadingRect_.get(); }
  engine::SceneObject* Handle() const { return Handle_.get(); }
  float HandleMoveX() const { return HandleMoveX_; }
  float HandleStartX() const { return HandleStartX_; }
  // True once the splash loading task has finished its steps (or given up).
  bool loaded() const { return loaded_; }
  // The splash loading task's steps.
  void SetLogoObject(engine::SceneObject* go) { animGo_ = go; }
  void SetPanelObject(engine::SceneObject* go) { splashLoadingGo_ = go; }
  void MarkLoaded() { loaded_ = true; }
  // The logo template could not be built: the logo counts as ended.
  void MarkLogoMissing() {
    logoMissing_ = true;
    animationComplete = true;
  }

 private:
  void OnStartClick();
  void ClearFields();

  engine::Ref<engine::Text> txtAnno_, txtStat_, txtProg_;
  engine::Ref<engine::Button> openPop_, closePop_, StartBtn_;
  engine::Ref<engine::Image> FillImg_;
  engine::Ref<engine::SceneObject> LoadingRect_;
  engine::Ref<engine::audio::AudioSource> bgm_;
  engine::Ref<engine::SceneObject> animGo_, splashLoadingGo_;
  float HandleMoveX_ = 0, HandleStartX_ = 0;
  engine::Ref<engine::SceneObject> Handle_;
  int startClickId_ = 0;
  bool loaded_ = false;
  bool logoMissing_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  static inline UpdateView* progressOwner_ = nullptr;
};

}  // namespace Game
