/*
 * Runs the real-name gate before the game's next start step. Execute takes the short way: it
 * starts the SDK part and moves on without building a view. The page route goes from the protocol
 * page to the identity form, whose input is checked locally and then sent to the SDK; success
 * stores the identity, closes the view and starts the next step, while a refusal opens a hint or
 * under-age page that leads back to the form. The pages share one static view, so the callbacks
 * test it before use.
 */
#include "host/boot/game_auth_view.h"

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "host/boot/game_entry.h"
#include "host/boot/id_card.h"
#include "host/platform/sdk_manager.h"
#include "host/platform/vanu.h"
#include "host/common/white_space.h"

namespace Game {

// Null until Ensure makes it, and null again once the check has passed.
std::shared_ptr<GameAuthView> GameAuthView::view;

namespace {

// Unicode white space goes too: an ideographic space (U+3000) typed after the number or as the name.
std::string Trim(const std::string& s) { return std::string(Common::Utils::TrimWhiteSpace(s)); }

// A host-name resolution failure: the engine's "Cannot resolve ..." and the transfer layer's "Could not
// resolve host: ..." (or its older "Couldn't resolve host ...") all mean the network is not usable.
bool IsResolutionFailure(const std::string& content) {
  // Matches anywhere in the text, since the marker may stand inside a longer message.
  for (const char* marker : {"Cannot resolve", "Could not resolve", "Couldn't resolve"})
    if (content.find(marker) != std::string::npos) return true;
  return false;
}

// A missing object is logged and returned as null, so the view still comes up without that part.
engine::SceneObject* ObjectAt(GameAuthView& v, const char* path) {
  engine::Transform* t = v.FindChild(path);
  if (!t) engine::Log::ErrorFormat("GameAuthView: the view has no \"{0}\"", path);
  return t ? t->sceneObject() : nullptr;
}

template <typename T>
T* ComponentAt(GameAuthView& v, const char* path) {
  engine::SceneObject* go = ObjectAt(v, path);
  T* c = go ? go->GetComponent<T>() : nullptr;
  // Logged only when the object exists; ObjectAt has already reported a missing one.
  if (go && !c) engine::Log::ErrorFormat("GameAuthView: \"{0}\" is not of the right kind", path);
  return c;
}

// Replaces a page button's click with `fn`.
void OnClick(engine::SceneObject* page, const char* child, std::function<void()> fn) {
  engine::Transform* t = page ? page->transform()->FindDeep(child) : nullptr;
  auto* btn = t ? t->sceneObject()->GetComponent<engine::Button>() : nullptr;
  if (!btn) {
    engine::Log::ErrorFormat("GameAuthView: the page \"{0}\" has no button \"{1}\"", page ? page->name() : "?", child);
    return;
  }
  // The pages can be shown more than once; without this each showing would add another handler and
  // one click would run them all.
  btn->onClick.RemoveAllListeners();
  btn->onClick.AddListener(std::move(fn));
}

void SetActive(const engine::Ref<engine::SceneObject>& go, bool on) {
  if (auto* o = go.get()) o->SetActive(on);
}

}  // namespace

void GameAuthView::Init() {
  // Without a scene object the references stay null, and the pages then show nothing.
  if (!UIObj()) return;
  inputName = ComponentAt<engine::InputField>(*this, "RootPanel/center/name/textInput");
  inputNumber = ComponentAt<engine::InputField>(*this, "RootPanel/center/id/textInput");
  btnConfirm = ComponentAt<engine::Button>(*this, "RootPanel/center/conformBtn");
  protocolUI = ObjectAt(*this, "RootPanel/center2");
  idcardUI = ObjectAt(*this, "RootPanel/center");
  tipUI = ObjectAt(*this, "RootPanel/Tip");
  nonageUI = ObjectAt(*this, "RootPanel/center3");
}

GameAuthView* GameAuthView::Ensure() {
  if (!view) view = CreateView<GameAuthView>();
  return view.get();
}

void GameAuthView::Execute() { SDK::SDKManager::Instance()->InitVanu([] { GameEntry::StartNextStep(); }); }

void GameAuthView::ShowProtocolView() {
  GameAuthView* v = Ensure();
  SetActive(v->protocolUI, true);
  OnClick(v->protocolUI.get(), "cancelBtn", [] { engine::Application::Quit(); });
  // The button is disabled before the SDK call so that a second click cannot start it twice while
  // the callback is pending.
  OnClick(v->protocolUI.get(), "conformBtn", [] {
    if (!view) return;
    if (auto* page = view->protocolUI.get())
      if (auto* t = page->transform()->FindDeep("conformBtn"))
        if (auto* btn = t->sceneObject()->GetComponent<engine::Button>()) btn->SetInteractable(false);
    SDK::SDKManager::Instance()->InitVanu([] {
      if (view) SetActive(view->protocolUI, false);
      ShowIdCardView();
    });
  });
}

void GameAuthView::ShowIdCardView() {
  GameAuthView* v = Ensure();
  SetActive(v->idcardUI, true);
  if (auto* btn = v->btnConfirm.get()) {
    btn->onClick.RemoveAllListeners();
    btn->onClick.AddListener([] { OnConfirm(); });
  }
}

void GameAuthView::OnConfirm() {
  if (!view) return;
  const std::string name = view->inputName.get() ? Trim(view->inputName->text()) : std::string();
  const std::string number = view->inputNumber.get() ? Trim(view->inputNumber->text()) : std::string();
  // The number is tested first, so when both inputs are bad the player is told about the number.
  if (!CheckIDCard18(number)) {
    ShowHintView("您输入的身份证号码有误，请重试！");
    return;
  }
  if (name.empty()) {
    ShowHintView("您输入的姓名不能为空，请重试！");
    return;
  }
  Check(name, number);
}

void GameAuthView::ShowHintView(const std::string& content) {
  GameAuthView* v = Ensure();
  engine::SceneObject* tip = v->tipUI.get();
  if (!tip) return;
  tip->SetActive(true);
  // A resolution failure is replaced by a plain network message; other texts are shown as they
  // come.
  const bool unresolved = IsResolutionFailure(content);
  if (auto* t = tip->transform()->Find("bg/text"); t && t->sceneObject()->GetComponent<engine::Text>())
    t->sceneObject()->GetComponent<engine::Text>()->SetText(unresolved ? "网络连接失败，请检查您的网络是否畅通！" : content);
  else
    engine::Log::Error("GameAuthView: the tip has no text \"bg/text\"");
  // The tip object itself is the button: clicking it closes the tip and returns to the form.
  if (auto* btn = tip->GetComponent<engine::Button>()) {
    btn->onClick.RemoveAllListeners();
    btn->onClick.AddListener([] {
      if (view) SetActive(view->tipUI, false);
      ShowIdCardView();
    });
  } else {
    engine::Log::Error("GameAuthView: the tip has no button of its own");
  }
}

void GameAuthView::ShowNonageHintView() {
  GameAuthView* v = Ensure();
  SetActive(v->nonageUI, true);
  OnClick(v->nonageUI.get(), "cancelBtn", [] { engine::Application::Quit(); });
  OnClick(v->nonageUI.get(), "conformBtn", [] {
    if (view) SetActive(view->nonageUI, false);
    ShowIdCardView();
  });
}

void GameAuthView::Check(const std::string& name, const std::string& id) {
  // Blocks a second request while one is running; the callback enables the button again whatever
  // the result.
  if (view && view->btnConfirm.get()) view->btnConfirm->SetInteractable(false);
  // Name and number are captured by value because the caller's strings may be gone when the answer
  // arrives.
  SDK::Vanu::GameAuth(name, id, [name, id](bool ok, std::string error) {
    if (view && view->btnConfirm.get()) view->btnConfirm->SetInteractable(true);
    if (ok) {
      if (view) {
        view->Close();
        // Dropped after Close has destroyed the scene object, so a later Ensure builds a new view.
        view.reset();
      }
      engine::Log::Info("--> GameAuthView Close");
      engine::Prefs::SetString(GAME_AUTH_ID, id);
      engine::Prefs::SetString(GAME_AUTH_NAME, name);
      GameEntry::StartNextStep();
    } else if (error.find("未成年") != std::string::npos) {
      // The under-age case is recognised only by the words in the error text; a changed wording
      // would end in the ordinary hint.
      ShowNonageHintView();
    } else {
      ShowHintView(error);
    }
  });
}

// The Game:: qualifier reaches the free function; without it the method would call itself without
// end.
bool GameAuthView::CheckIDCard18(const std::string& idCard) { return Game::CheckIDCard18(idCard); }

}  // namespace Game
