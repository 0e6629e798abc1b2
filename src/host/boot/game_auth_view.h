#pragma once
// The real-name check: by default only starts the publisher SDK and lets the boot go on; its pages
// (terms, identity, error tip, minors) are opened by the scripts.
#include <memory>
#include <string>

#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "engine/core/scene_object.h"
#include "host/boot/base_view.h"


namespace Game {

class GameAuthView : public BaseView {
 public:
  static constexpr const char* GAME_AUTH_ID = "GAME_AUTH_ID";
  static constexpr const char* GAME_AUTH_NAME = "GAME_AUTH_NAME";

  std::string Path() const override { return "Splash/GameAuth"; }
  std::string Name() const override { return "GameAuthView"; }
  void Init() override;

  static void Execute();
  static void ShowProtocolView();
  static void ShowIdCardView();
  static void ShowHintView(const std::string& content);
  static void ShowNonageHintView();
  static void Check(const std::string& name, const std::string& id);
  static bool CheckIDCard18(const std::string& idCard);
  // The identity page's confirm (what btnConfirm does).
  static void OnConfirm();

  static std::shared_ptr<GameAuthView> view;

  engine::Ref<engine::InputField> inputName, inputNumber;
  engine::Ref<engine::Button> btnConfirm;
  engine::Ref<engine::SceneObject> protocolUI, idcardUI, tipUI, nonageUI;

 private:
  static GameAuthView* Ensure();
};

}  // namespace Game
