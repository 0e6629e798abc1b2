// Script registration of the localised texts and the real-name check.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/lua/bind.h"
#include "engine/ui/text.h"
#include "host/boot/game_auth_view.h"
#include "host/boot/localization_manager.h"

namespace Game {
namespace {

std::shared_ptr<LocalizationManager> Localization() { return LocalizationManager::Instance(); }
// An empty id is passed on, so the caller gets GetValue's marker text for a null id.
std::string LocalizedValue(LocalizationManager& m, std::optional<std::string> id) { return m.GetValue(id); }
bool LocalizedHas(LocalizationManager& m, std::optional<std::string> id) { return m.TextHasExist(id); }
// The header's default for cb does not survive binding by function pointer, so the callback is an
// explicit parameter here. An empty one is skipped by the manager.
void SwitchLanguage(LocalizationManager& m, std::string language, std::function<void()> cb) {
  m.SwitchLanguage(language, std::move(cb));
}
// The manager stores its current language, not this argument, so a script has to call
// SwitchLanguage first for a new choice to be saved.
void SaveLanguage(LocalizationManager& m, std::string language) { m.SaveCurLanguage(language); }
// LoadLocalizedText() reads the built-in file at once; LoadLocalizedText(cb) (cb may be nil) loads the
// catalog's through the resource manager.
void LoadBuiltin(LocalizationManager& m) { m.LoadLocalizedText(); }
// The callback also runs when the file did not load, so it signals the end of the attempt, not
// success.
void LoadFromCatalog(LocalizationManager& m, std::function<void()> cb) { m.LoadLocalizedText(std::move(cb)); }
// Returns a copy of the callable. A script that wants to keep the earlier listener reads it here
// and calls it from the one it sets.
std::function<void()> ScriptLocalizers() { return LocalizationManager::Localizers; }
// Replaces the one callable; an empty function ends the script notification.
void SetScriptLocalizers(std::function<void()> fn) { LocalizationManager::Localizers = std::move(fn); }

}  // namespace

// Localizers is a static field, so it is reached through a getter and setter pair, while Instance
// has only a getter. The two load wrappers share one script name.
HEARTH_REGISTER {
  using engine::lua::ClassBuilder;
  ClassBuilder<LocalizationManager>("Game.LocalizationManager")
      .staticProperty<&Localization>("Instance")
      .staticMethod<&LocalizationManager::GetCurLanguage>("GetCurLanguage")
      .method<&LocalizedValue>("GetValue")
      .method<&LocalizedHas>("TextHasExist")
      .method<&SwitchLanguage>("SwitchLanguage")
      .method<&SaveLanguage>("SaveCurLanguage")
      .overloads<&LoadBuiltin, &LoadFromCatalog>("LoadLocalizedText")
      .staticMethod<&LocalizationManager::InitValue>("InitValue")
      .staticProperty<&ScriptLocalizers, &SetScriptLocalizers>("Localizers");
  ClassBuilder<GameAuthView>("Game.GameAuthView")
      .staticMethod<&GameAuthView::Execute>("Execute")
      .staticMethod<&GameAuthView::ShowProtocolView>("ShowProtocolView")
      .staticMethod<&GameAuthView::ShowIdCardView>("ShowIdCardView")
      .staticMethod<&GameAuthView::ShowHintView>("ShowHintView")
      .staticMethod<&GameAuthView::ShowNonageHintView>("ShowNonageHintView")
      .staticMethod<&GameAuthView::Check>("Check")
      .staticMethod<&GameAuthView::CheckIDCard18>("CheckIDCard18");
}

}  // namespace Game
