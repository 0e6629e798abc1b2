// Script registration of the launcher views: the splash and the popups' counts.
#include <functional>
#include <memory>
#include <optional>

#include "engine/lua/bind.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "host/boot/base_view.h"
#include "host/boot/hint_view.h"
#include "host/boot/update_view.h"

namespace Game {
namespace {

// Fixes the template argument of BaseView::CreateView, so a script asking for a view from
// Game.UpdateView gets a splash. The result is a shared_ptr, so the script shares in keeping the
// view alive.
std::shared_ptr<UpdateView> CreateUpdateView() { return BaseView::CreateView<UpdateView>(); }
// What the start button calls when no launcher has set it (scripts driving the splash on their own).
void SetStartLoadGame(std::function<void()> fn) { UpdateView::links().startLoadGame = std::move(fn); }
// Wraps the public field in a getter, so scripts can read the flag but not assign it. It also
// turns true when the logo template could not be built, through MarkLogoMissing.
bool AnimationComplete(UpdateView& v) { return v.animationComplete; }
// The button reference can be empty, and then scripts get nil. They receive the button's scene
// object, not the Button component.
engine::SceneObject* StartButtonObject(UpdateView& v) { return v.StartBtn() ? v.StartBtn()->sceneObject() : nullptr; }
// Without a fill image this gives 0, so a script can't tell an empty bar from a missing one by
// this value alone.
float FillAmount(UpdateView& v) { return v.FillImg() ? v.FillImg()->fillAmount() : 0.f; }

// Scripts may leave the id out; it then arrives as 0.
void HintConfirm(std::optional<int> id) { HintView::Confirm(id.value_or(0)); }
void HintCancel(std::optional<int> id) { HintView::Cancel(id.value_or(0)); }

}  // namespace

// The splash's properties are bound with getters alone, so scripts change it through its methods.
// The loading task's steps, such as SetPanelObject and MarkLoaded, are not bound and stay with
// C++. HintView's Show, Confirm and Cancel are static and called on the class.
HEARTH_REGISTER {
  using engine::lua::ClassBuilder;
  ClassBuilder<BaseView>("Game.BaseView")
      .method<&BaseView::UIObj>("UIObj")
      .method<&BaseView::Show>("Show")
      .method<&BaseView::Hide>("Hide")
      .method<&BaseView::Close>("Close")
      .method<&BaseView::IsActive>("IsActive");
  ClassBuilder<UpdateView>("Game.UpdateView")
      .base<BaseView>()
      .staticMethod<&CreateUpdateView>("CreateView")
      .staticMethod<&SetStartLoadGame>("SetStartLoadGame")
      .method<&UpdateView::InitSplash>("InitSplash")
      .method<&UpdateView::GameAuth>("GameAuth")
      .method<&UpdateView::SetProgress>("SetProgress")
      .method<&UpdateView::SetProgressText>("SetProgressText")
      .method<&UpdateView::SetStatusText>("SetStatusText")
      .method<&UpdateView::SetAnnouncementText>("SetAnnouncementText")
      .method<&UpdateView::Reset>("Reset")
      .method<&UpdateView::StartHotUpdate>("StartHotUpdate")
      .method<&UpdateView::ShowLoadGameView>("ShowLoadGameView")
      .method<&UpdateView::GetGo>("GetGo")
      .method<&UpdateView::LogoAnimCompleted>("LogoAnimCompleted")
      .method<&UpdateView::DestoryAnimGO>("DestoryAnimGO")
      .property<&AnimationComplete>("animationComplete")
      .property<&UpdateView::loaded>("loaded")
      .property<&UpdateView::animGo>("animGo")
      .property<&UpdateView::splashLoadingGo>("splashLoadingGo")
      .property<&StartButtonObject>("StartBtn")
      .property<&FillAmount>("fillAmount")
      .property<&UpdateView::LoadingRect>("LoadingRect")
      .property<&UpdateView::Handle>("Handle")
      .property<&UpdateView::HandleMoveX>("HandleMoveX")
      .property<&UpdateView::HandleStartX>("HandleStartX");
  ClassBuilder<HintView>("Game.HintView")
      .base<BaseView>()
      .staticMethod<&HintView::Show>("Show")
      .staticMethod<&HintConfirm>("Confirm")
      .staticMethod<&HintCancel>("Cancel")
      .staticProperty<&HintView::IsOpen>("IsOpen")
      .staticProperty<&HintView::openCount>("openCount")
      .staticProperty<&HintView::queued>("queued");
}

}  // namespace Game
