#pragma once
// Text keys to the texts of the current language. Language files come from the built-in resources at
// once (the splash needs them before the catalog is ready) or through the resource manager.
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

#include "host/common/singleton.h"

namespace engine {
class TextAsset;
class Text;
}  // namespace engine

namespace Game {

class LocalizationManager : public Common::Template::Singleton<LocalizationManager> {
 public:
  using Callback = std::function<void()>;
  static constexpr const char* CUR_LANG = "CUR_LANG";

  void Init() override {}

  static std::string GetCurLanguage();
  void SaveCurLanguage(const std::string& language);
  void SwitchLanguage(const std::string& language, Callback cb = nullptr);
  // Built-in resource "Text/<language>", synchronously.
  void LoadLocalizedText();
  // Catalog asset "Assets/Resources/Text/<language>.txt" through the resource manager.
  void LoadLocalizedText(Callback cb);
  // `bytes` null: no file (dic stays as it was). Not JSON, or a repeated key: logged, dic stays.
  void LoadLocalizedTextCompleted(const std::string* bytes, Callback cb);

  std::string GetValue(const std::optional<std::string>& textID) const;
  bool TextHasExist(const std::optional<std::string>& textID) const;
  static void InitValue(engine::Text* txtCtrl);

  const std::unordered_map<std::string, std::string>& dictionary() const { return dic; }

  static inline std::string curLanguage;
  static inline bool Initialize = false;
  // Raised after every load, after the subscribers below: the scripts' notification (one callable; a
  // script that wants several chains them itself).
  static inline Callback Localizers;
  // Raised after every load; localised text components refresh on it. Returns a token for Unsubscribe.
  static int Subscribe(Callback refresh);
  static void Unsubscribe(int token);
  // Whether the app runs (false only in tooling); font sets are prepared only when it does.
  static inline bool applicationPlaying = true;

 private:
  static void RaiseLocalizers();
  std::unordered_map<std::string, std::string> dic;
};

// The font-set preparation of the localised text components: one font-set template per language,
// loaded once the catalog is ready; components waiting for fonts are told once.
class LocalizedFontSet {
 public:
  static constexpr const char* kFontSetRoot = "Assets/Res/Fonts/MultiFontPrefabs/";
  static void InitLangFont(const std::optional<std::string>& lang);
  static void WaitForFonts(std::function<void()> ready);
  static const std::string& preparedLanguage() { return remembered_; }
  static void ResetForTests();

 private:
  static inline std::string remembered_;
  static inline bool prepared_ = false;
};

}  // namespace Game
