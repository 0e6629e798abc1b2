// Script registration of the script bridges, pointer helpers and localised texts.
#include <memory>
#include <optional>
#include <string>

#include "engine/lua/bind.h"
#include "host/boot/game_auth_view.h"
#include "host/boot/localization_manager.h"
#include "host/script/event_trigger_listener.h"
#include "host/script/lua_bridge.h"
#include "host/script/pointer_helpers.h"

namespace Common::Utils {
namespace {

std::string ScriptSetEventHandle(EventTriggerListener& l, int kind) {
  return l.SetEventHandle(static_cast<engine::EventTriggerType>(kind));
}
bool IsNullObject(engine::Object* o) { return EngineObjectExtend::IsNull(o); }
int PassDepth(PassEventHander& p) { return p.depth; }
void SetPassDepth(PassEventHander& p, int d) { p.depth = d; }
bool PassIsUI(PassEventHander& p) { return p.isUI; }
void SetPassIsUI(PassEventHander& p, bool on) { p.isUI = on; }
std::string BridgeScriptName(Framework::Lua::LuaBridge& b) { return b.ScriptName; }
void SetBridgeScriptName(Framework::Lua::LuaBridge& b, std::string n) { b.ScriptName = std::move(n); }

std::shared_ptr<Game::LocalizationManager> Localization() { return Game::LocalizationManager::Instance(); }
std::string LocalizedValue(Game::LocalizationManager& m, std::optional<std::string> id) { return m.GetValue(id); }
bool LocalizedHas(Game::LocalizationManager& m, std::optional<std::string> id) { return m.TextHasExist(id); }
void SwitchLanguage(Game::LocalizationManager& m, std::string language) { m.SwitchLanguage(language); }
void SaveLanguage(Game::LocalizationManager& m, std::string language) { m.SaveCurLanguage(language); }
void LoadBuiltin(Game::LocalizationManager& m) { m.LoadLocalizedText(); }

}  // namespace

HEARTH_REGISTER {
  using engine::lua::ClassBuilder;
  ClassBuilder<EventTriggerListener>("Common.Utils.EventTriggerListener")
      .base<engine::EventTrigger>()
      .staticMethod<&EventTriggerListener::Get>("Get")
      .method<&ScriptSetEventHandle>("SetEventHandle")
      .property<&EventTriggerListener::OnDraging>("OnDraging");
  ClassBuilder<EventTriggerEmptyListener>("Common.Utils.EventTriggerEmptyListener")
      .base<engine::Behaviour>()
      .method<&EventTriggerEmptyListener::RegisterEvent>("RegisterEvent")
      .method<&EventTriggerEmptyListener::RegisterClickEvent>("RegisterClickEvent")
      .method<&EventTriggerEmptyListener::CheckGuiRaycastObjects>("CheckGuiRaycastObjects");
  ClassBuilder<PassEventHander>("Common.Utils.PassEventHander")
      .base<engine::Behaviour>()
      .property<&PassDepth, &SetPassDepth>("depth")
      .property<&PassIsUI, &SetPassIsUI>("isUI");
  ClassBuilder<EngineObjectExtend>("Common.Utils.EngineObjectExtend").staticMethod<&IsNullObject>("IsNull");
  ClassBuilder<Common::UI::EmptyRaycast>("Common.UI.EmptyRaycast").base<engine::EmptyGraphic>();
  ClassBuilder<Framework::Lua::LuaBridge>("Framework.Lua.LuaBridge")
      .base<engine::Behaviour>()
      .property<&BridgeScriptName, &SetBridgeScriptName>("ScriptName")
      .method<&Framework::Lua::LuaBridge::OnDistroy>("OnDistroy");
  ClassBuilder<Game::LocalizationManager>("Game.LocalizationManager")
      .staticProperty<&Localization>("Instance")
      .staticMethod<&Game::LocalizationManager::GetCurLanguage>("GetCurLanguage")
      .method<&LocalizedValue>("GetValue")
      .method<&LocalizedHas>("TextHasExist")
      .method<&SwitchLanguage>("SwitchLanguage")
      .method<&SaveLanguage>("SaveCurLanguage")
      .method<&LoadBuiltin>("LoadLocalizedText");
  ClassBuilder<Game::GameAuthView>("Game.GameAuthView")
      .staticMethod<&Game::GameAuthView::Execute>("Execute")
      .staticMethod<&Game::GameAuthView::ShowProtocolView>("ShowProtocolView")
      .staticMethod<&Game::GameAuthView::ShowIdCardView>("ShowIdCardView")
      .staticMethod<&Game::GameAuthView::ShowHintView>("ShowHintView")
      .staticMethod<&Game::GameAuthView::ShowNonageHintView>("ShowNonageHintView")
      .staticMethod<&Game::GameAuthView::Check>("Check")
      .staticMethod<&Game::GameAuthView::CheckIDCard18>("CheckIDCard18");
}

}  // namespace Common::Utils
