/*
 * Turns text keys into texts of the current language and tells listeners when the table may have
 * changed. The built-in file is read at once and the catalog's file arrives through a callback,
 * but both end in LoadLocalizedTextCompleted. That step replaces the table, then asks for the font
 * set, then tells the subscribers, the script callback and last the caller. A failed load goes the
 * same way with the old table kept, so waiting callers are still released. The font half below
 * keeps its own record of which language it prepared.
 */
#include "host/boot/localization_manager.h"

#include <map>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/assets/template.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/scene_object.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "host/common/game_define.h"
#include "host/net/serialization.h"
#include "host/res/res_manager.h"

namespace Game {
namespace {

// Ordered by token, so subscribers are told in the order they subscribed.
std::map<int, LocalizationManager::Callback>& Subscribers() {
  static std::map<int, LocalizationManager::Callback> subscribers;
  return subscribers;
}
// Raised before use, so the first token is 1 and 0 is not handed out. Its address also serves as
// the identity of Owner.
int nextToken = 0;

std::vector<std::function<void()>>& FontWaiters() {
  static std::vector<std::function<void()>> waiters;
  return waiters;
}

// An owner for the loads of this file: lives for the process.
const Common::Utils::Refer& Owner() {
  static const Common::Utils::Refer owner(&nextToken, nullptr);
  return owner;
}

}  // namespace

// The language set in this run wins over the saved one, and the game's default comes last. Nothing
// is cached, so a change to either shows on the next call.
std::string LocalizationManager::GetCurLanguage() {
  if (!curLanguage.empty()) return curLanguage;
  std::string saved = engine::Prefs::GetString(CUR_LANG);
  if (!saved.empty()) return saved;
  return GameDefine::FullLanguage();
}

// Writes curLanguage, not the argument. An empty curLanguage deletes the saved key, which lets
// GetCurLanguage fall back to the default again.
void LocalizationManager::SaveCurLanguage(const std::string& /*language*/) {
  if (curLanguage.empty())
    engine::Prefs::DeleteKey(CUR_LANG);
  else
    engine::Prefs::SetString(CUR_LANG, curLanguage);
}

void LocalizationManager::SwitchLanguage(const std::string& language, Callback cb) {
  // The same language with an empty table still loads, which covers a first load that brought
  // nothing.
  if (language == curLanguage && !dic.empty()) {
    if (cb) cb();
    return;
  }
  // Must be set before the load, because the asset key is built from GetCurLanguage.
  curLanguage = language;
  LoadLocalizedText(std::move(cb));
}

void LocalizationManager::LoadLocalizedText() {
  const std::string path = "Text/" + GetCurLanguage();
  auto bytes = engine::Resources::LoadText(path);
  if (!bytes) engine::Log::WarningFormat("LocalizationManager: no built-in language file \"{0}\"", path);
  LoadLocalizedTextCompleted(bytes ? &*bytes : nullptr, nullptr);
}

void LocalizationManager::LoadLocalizedText(Callback cb) {
  const std::string key = "Assets/Resources/Text/" + GetCurLanguage() + ".txt";
  // Captured by the callback, this shared pointer keeps the manager alive until the asset arrives.
  auto self = Instance();
  Common::Utils::ResManager::Instance()->LuaAPI_Load(key, Owner(), [self, key, cb](engine::Object* asset) {
    auto* text = dynamic_cast<engine::TextAsset*>(asset);
    if (!text) engine::Log::WarningFormat("LocalizationManager: the language file \"{0}\" did not load", key);
    const std::string bytes = text ? std::string(text->text()) : std::string();
    self->LoadLocalizedTextCompleted(text ? &bytes : nullptr, cb);
  });
}

void LocalizationManager::LoadLocalizedTextCompleted(const std::string* bytes, Callback cb) {
  if (bytes) {
    try {
      auto json = nlohmann::json::parse(*bytes);
      // A mismatch only warns. With 3 keys and 2 values the counts differ and loading goes on; a
      // missing or non-array member counts as 0.
      const auto keys = json.is_object() && json.contains("keys") && json["keys"].is_array() ? json["keys"].size() : 0;
      const auto values = json.is_object() && json.contains("values") && json["values"].is_array() ? json["values"].size() : 0;
      if (keys != values)
        engine::Log::WarningFormat("LocalizationManager: language {0} has {1} keys but {2} values; the extra ones are left out",
                                   GetCurLanguage(), keys, values);
      // Filled aside and moved in at the end, so an exception on the way leaves dic untouched. The
      // move replaces the whole table: keys absent from the new file are gone.
      auto parsed = json.get<Common::Template::Serialization<std::string, std::string>>();
      std::unordered_map<std::string, std::string> next;
      for (const auto& [k, v] : parsed.target) next[k] = v;
      dic = std::move(next);
    } catch (const std::exception& e) {
      engine::Log::ErrorFormat("LocalizationManager: language file of {0} cannot be read: {1}", GetCurLanguage(), e.what());
    }
  }
  if (applicationPlaying) LocalizedFontSet::InitLangFont(GetCurLanguage());
  RaiseLocalizers();
  if (cb) cb();
}

std::string LocalizationManager::GetValue(const std::optional<std::string>& textID) const {
  if (!textID) return "[Text ID IS NULL]";
  if (auto it = dic.find(*textID); it != dic.end()) return it->second;
  // An unknown key shows as itself when IsCheat is true, which makes missing texts visible;
  // otherwise it shows as nothing.
  return GameDefine::VersionInfo::IsCheat() ? *textID : std::string();
}

bool LocalizationManager::TextHasExist(const std::optional<std::string>& textID) const {
  return textID && dic.count(*textID) > 0;
}

void LocalizationManager::InitValue(engine::Text* txtCtrl) {
  if (!txtCtrl) return;
  txtCtrl->SetColor(engine::Color{50.f / 255.f, 50.f / 255.f, 50.f / 255.f, 1.f});
  if (auto* rect = dynamic_cast<engine::UiRect*>(txtCtrl->sceneObject()->transform())) rect->SetSizeDelta({160, 30});
  txtCtrl->sceneObject()->SetLayer(engine::Layers::NameToLayer("UI"));
}

int LocalizationManager::Subscribe(Callback refresh) {
  Subscribers()[++nextToken] = std::move(refresh);
  return nextToken;
}

void LocalizationManager::Unsubscribe(int token) { Subscribers().erase(token); }

void LocalizationManager::RaiseLocalizers() {
  // A copy: a subscriber may subscribe or leave while being told.
  auto now = Subscribers();
  for (auto& [token, refresh] : now)
    if (refresh) refresh();
  // Runs a copy, so a script may assign Localizers from inside its own callback without destroying
  // the function being run.
  if (Callback scripts = Localizers) scripts();
}

// The first preparation needs a call without a language; until then calls that name one, as each
// load makes, return at once. Afterwards only a language other than the remembered one loads a new
// set.
void LocalizedFontSet::InitLangFont(const std::optional<std::string>& lang) {
  if (!prepared_ && lang) return;
  if (prepared_ && (!lang || *lang == remembered_)) return;
  prepared_ = true;
  remembered_ = LocalizationManager::GetCurLanguage();
  const std::string key = kFontSetRoot + remembered_ + ".prefab";
  Common::Utils::ResManager::Instance()->LuaAPI_Load(key, Owner(), [key](engine::Object* asset) {
    if (!asset) engine::Log::WarningFormat("LocalizedFontSet: the font set \"{0}\" did not load", key);
    // The list is taken out before anyone is told, so a waiter that registers again waits for the
    // next load. Waiters are released even when the font set did not load.
    auto waiting = std::move(FontWaiters());
    FontWaiters().clear();
    for (auto& ready : waiting)
      if (ready) ready();
  });
}

void LocalizedFontSet::WaitForFonts(std::function<void()> ready) { FontWaiters().push_back(std::move(ready)); }

void LocalizedFontSet::ResetForTests() {
  remembered_.clear();
  prepared_ = false;
  FontWaiters().clear();
}

}  // namespace Game
