/*
 * Runs the splash screen: the logo animation, the loading panel with its bar, and the start
 * button. Init starts a coroutine that builds the logo, then the panel, and binds the widgets. The
 * hand-off to the next step waits for both the logo's end and the panel, and whichever comes later
 * triggers it through DestoryAnimGO. Progress and clicks arrive through callbacks that may outlive
 * the view, so they test a shared alive flag before touching it. Widgets that could not be bound
 * are logged and skipped.
 */
#include "host/boot/update_view.h"

#include "engine/assets/template.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/task.h"
#include "engine/core/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "host/common/coroutine_controller.h"
#include "host/boot/game_auth_view.h"
#include "host/boot/localization_manager.h"
#include "host/boot/splash_logo_receiver.h"
#include "host/platform/audio_manager.h"
#include "host/platform/sdk_manager.h"
#include "host/res/res_manager.h"
#include "host/script/lua_manager.h"

namespace Game {
namespace {

constexpr const char* kEntranceSound = "Assets/Res/Audio/Sfx_entrance.ogg";

// A failed load and a failed build both leave their reason in error; the caller gets null either
// way.
engine::SceneObject* Build(const char* path, engine::Transform* parent) {
  std::string error;
  auto tpl = engine::Resources::LoadTemplate(path, error);
  engine::SceneObject* go = tpl ? engine::Template::Instantiate(*tpl, parent, error) : nullptr;
  if (!go) engine::Log::ErrorFormat("UpdateView: the splash template \"{0}\" cannot be built: {1}", path, error);
  return go;
}

template <typename T>
T* Bind(UpdateView& view, const char* name) {
  engine::Transform* t = view.FindChild(name);
  T* c = t ? t->sceneObject()->GetComponent<T>() : nullptr;
  // The suffix tells the two failures apart: with it the child exists but lacks the component,
  // without it the child itself is missing.
  if (!c) engine::Log::ErrorFormat("UpdateView: the splash has no \"{0}\"{1}", name, t ? " of the right kind" : "");
  return c;
}

void SetActive(UpdateView& view, const char* name, bool on) {
  if (auto* go = view.GetGo(name)) go->SetActive(on);
}

// The view is a raw pointer that may die during a frame wait, so the flag is held by shared
// pointer and tested after each wait before view is used.
engine::Task SplashLoading(UpdateView* view, std::shared_ptr<bool> alive) {
  // Built-in templates are read at once; the frame waits keep the order of the hand-off.
  co_await engine::NextFrame{};
  if (!*alive) co_return;
  engine::SceneObject* root = view->UIObj();
  if (!root) co_return;
  if (engine::SceneObject* logo = Build("Splash/Logo_anim", root->transform())) {
    auto* receiver = logo->AddComponent<SplashLogoReceiver>();
    std::weak_ptr<bool> weak = alive;
    receiver->onLogoEnd = [view, weak] {
      if (auto a = weak.lock(); a && *a) view->LogoAnimCompleted();
    };
    view->SetLogoObject(logo);
  } else {
    // No logo can play, so none will end: the hand-off must not wait for it.
    view->MarkLogoMissing();
  }
  // Read synchronously from the built-in files, so the texts are in place before the panel is
  // built.
  LocalizationManager::Instance()->LoadLocalizedText();
  co_await engine::NextFrame{};
  if (!*alive || !view->UIObj()) co_return;
  if (engine::SceneObject* panel = Build("Splash/SplashLoading", view->UIObj()->transform())) {
    // Moves the panel ahead of the logo, built earlier, in the root's child order.
    panel->transform()->SetAsFirstSibling();
    view->SetPanelObject(panel);
  }
  // The order matters: InitSplash binds the widgets that GameAuth hides, and the hand-off may
  // start a flow that uses them, so it comes last. While the logo still plays, DestoryAnimGO does
  // nothing here and LogoAnimCompleted calls it later.
  view->InitSplash();
  view->GameAuth();
  view->DestoryAnimGO();
  view->MarkLoaded();
}

}  // namespace

UpdateView::Links& UpdateView::links() {
  static Links l;
  return l;
}

UpdateView::~UpdateView() {
  *alive_ = false;
  auto& progress = Common::Utils::LuaManager::links().splashProgress;
  // The progress link is shared by all views. Only the view that installed it last clears it, so
  // destroying an older view does not cut off a newer one.
  if (progressOwner_ == this) {
    progress = nullptr;
    progressOwner_ = nullptr;
  }
}

void UpdateView::Init() {
  progressOwner_ = this;
  std::weak_ptr<bool> weak = alive_;
  Common::Utils::LuaManager::links().splashProgress = [this, weak](float percent) {
    if (auto a = weak.lock(); a && *a) SetProgress(percent);
  };
  if (!UIObj()) return;
  Common::Utils::CoroutineController::Start(SplashLoading(this, alive_));
}

void UpdateView::InitSplash() {
  txtStat_ = Bind<engine::Text>(*this, "TxtHint");
  txtProg_ = Bind<engine::Text>(*this, "TxtProgress");
  StartBtn_ = Bind<engine::Button>(*this, "StartGameBtn");
  LoadingRect_ = GetGo("Loading");
  if (!LoadingRect_.get()) engine::Log::Error("UpdateView: the splash has no \"Loading\"");
  FillImg_ = Bind<engine::Image>(*this, "Fill");
  if (auto* btn = StartBtn_.get()) {
    std::weak_ptr<bool> weak = alive_;
    // The id is kept so that ClearFields can remove this listener alone.
    startClickId_ = btn->onClick.AddListener([this, weak] {
      if (auto a = weak.lock(); a && *a) OnStartClick();
    });
  }
  SetActive(*this, "Frame/top/Logo_cn", false);
  SetActive(*this, "Frame/top/Logo_en", false);
  SetActive(*this, "Frame/top/Logo_tc", true);
  SetActive(*this, "Frame/bottom/warning", false);
  auto* fillArea = dynamic_cast<engine::UiRect*>(FindChild("Loading/bottom/SplashBar/Fill Area/Fill"));
  if (fillArea) {
    // The fill's width, taken once here, is the distance the handle travels from 0 to 100 percent.
    HandleMoveX_ = fillArea->rect().width;
  } else {
    engine::Log::Error("UpdateView: the splash has no \"Loading/bottom/SplashBar/Fill Area/Fill\"");
  }
  engine::Transform* handle = FindChild("Loading/bottom/SplashBar/Fill Area/Handle");
  Handle_ = handle ? handle->sceneObject() : nullptr;
  if (handle) HandleStartX_ = handle->localPosition().x;
  else engine::Log::Error("UpdateView: the splash has no \"Loading/bottom/SplashBar/Fill Area/Handle\"");
}

// Hides the start button and the loading bar until ShowLoadGameView or StartHotUpdate brings one
// back; no check of the player happens here.
void UpdateView::GameAuth() {
  if (auto* btn = StartBtn_.get()) {
    btn->sceneObject()->SetActive(false);
    if (auto* loading = LoadingRect_.get()) loading->SetActive(false);
  }
}

// Takes a percentage, 0 to 100, and does not clamp it. Without a bound fill image the handle stays
// put too.
void UpdateView::SetProgress(float value) {
  auto* fill = FillImg_.get();
  if (!fill) return;
  fill->SetFillAmount(value / 100.f);
  if (auto* handle = Handle_.get()) {
    engine::Vector3 p = handle->transform()->localPosition();
    // Measured from the start position, not the current one, so repeated calls do not add up. With
    // a start of -200 and a width of 400, 25 percent gives -200 + 0.25 * 400 = -100.
    p.x = HandleStartX_ + (value / 100.f) * HandleMoveX_;
    handle->transform()->SetLocalPosition(p);
  }
}

void UpdateView::SetProgressText(const std::string& txt) {
  if (auto* t = txtProg_.get()) t->SetText(txt);
}
void UpdateView::SetStatusText(const std::string& txt) {
  if (auto* t = txtStat_.get()) t->SetText(txt);
}
void UpdateView::SetAnnouncementText(const std::string& txt) {
  if (auto* t = txtAnno_.get()) t->SetText(txt);
}

void UpdateView::Reset() {
  if (auto* t = txtProg_.get()) {
    t->SetText("");
    if (auto* fill = FillImg_.get()) fill->SetFillAmount(0);
  }
}

void UpdateView::StartHotUpdate() {
  if (auto* loading = LoadingRect_.get()) loading->SetActive(true);
  SetProgress(0);
}

// The counterpart of StartHotUpdate: the button replaces the bar. It is enabled again because
// OnStartClick disables it.
void UpdateView::ShowLoadGameView() {
  if (auto* t = txtProg_.get()) t->SetText("");
  if (auto* btn = StartBtn_.get()) {
    btn->sceneObject()->SetActive(true);
    btn->SetEnabled(true);
  }
  if (auto* loading = LoadingRect_.get()) loading->SetActive(false);
  SetProgress(0);
}

engine::SceneObject* UpdateView::GetGo(const std::string& name) {
  engine::Transform* t = FindChild(name);
  return t ? t->sceneObject() : nullptr;
}

void UpdateView::LogoAnimCompleted() {
  animationComplete = true;
  // If the panel is not there yet, the flag set above lets SplashLoading do the hand-off once it
  // is.
  if (splashLoadingGo_.get()) DestoryAnimGO();
}

// May be called from both sides of the hand-off. Once it has gone through, animGo_ is null and
// logoMissing_ is false, so a further call returns early.
void UpdateView::DestoryAnimGO() {
  engine::SceneObject* logo = animGo_.get();
  // Without a logo only a logo that could not be built lets the hand-off through, once.
  if (!animationComplete || (!logo && !logoMissing_)) return;
  logoMissing_ = false;
  if (logo) engine::Object::Destroy(logo);
  animGo_ = nullptr;
  // An installed afterLogo takes the place of the authentication step; it does not run in addition
  // to it.
  if (links().afterLogo)
    links().afterLogo();
  else
    GameAuthView::Execute();
  // Looked at only after the hand-off call: if that hid the view, ClearFields has emptied the
  // reference and no music starts.
  if (auto* panel = splashLoadingGo_.get()) {
    bgm_ = panel->GetComponent<engine::audio::AudioSource>();
    if (auto* music = bgm_.get()) music->Play();
    else engine::Log::Warning("UpdateView: the splash panel has no audio source");
  }
}

void UpdateView::OnStartClick() {
  if (auto* btn = StartBtn_.get()) {
    // Disabled and hidden before the game is started, so a second click cannot start it twice.
    btn->SetEnabled(false);
    btn->sceneObject()->SetActive(false);
  }
  if (auto* loading = LoadingRect_.get()) loading->SetActive(true);
  Reset();
  SDK::SDKManager::Instance()->Track("db_click_entry", std::nullopt);
  if (links().startLoadGame)
    links().startLoadGame();
  else
    engine::Log::Error("UpdateView: nothing is set to start the game (GameLauncher is missing)");
  Common::Utils::AudioManager::Instance()->PlaySound(kEntranceSound, false, nullptr, nullptr);
}

void UpdateView::ClearFields() {
  // An id of 0 means no listener is registered.
  if (auto* btn = StartBtn_.get(); btn && startClickId_) btn->onClick.RemoveListener(startClickId_);
  startClickId_ = 0;
  txtAnno_ = nullptr;
  txtStat_ = nullptr;
  txtProg_ = nullptr;
  openPop_ = nullptr;
  closePop_ = nullptr;
  StartBtn_ = nullptr;
  FillImg_ = nullptr;
  LoadingRect_ = nullptr;
  bgm_ = nullptr;
  animGo_ = nullptr;
  splashLoadingGo_ = nullptr;
  HandleMoveX_ = 0;
  HandleStartX_ = 0;
  Handle_ = nullptr;
}

// The panel is destroyed and the references dropped before the unused assets are unloaded and Lua
// runs a full collection, so neither is held back by this view's fields. A second call finds no
// panel and only hides the base view.
void UpdateView::Hide() {
  BaseView::Hide();
  if (auto* panel = splashLoadingGo_.get()) {
    engine::Object::Destroy(panel);
    ClearFields();
    Common::Utils::ResManager::Instance()->AUnloadUnused();
    // IsNull is asked first, so Instance is not called when there is no Lua manager.
    if (auto* lua = Common::Utils::LuaManager::IsNull() ? nullptr : Common::Utils::LuaManager::Instance(); lua && lua->LuaEnv())
      lua_gc(lua->LuaEnv()->state(), LUA_GCCOLLECT, 0);
  }
}

void UpdateView::Close() {
  for (auto* btn : {openPop_.get(), closePop_.get(), StartBtn_.get()})
    if (btn) btn->onClick.RemoveAllListeners();
  // The listener went with the others above, so the id is cleared to keep ClearFields from
  // removing it again.
  startClickId_ = 0;
  BaseView::Close();
}

}  // namespace Game
