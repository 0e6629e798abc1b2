/*
 * Keeps a chosen index into a list of options, shows that option's text in a caption, and lets the
 * user change it through a pop-up list. Show clones the template, fills one item per option and
 * puts a full-canvas blocker beneath; picking an item goes through SetValue and then Hide. The
 * list, blocker and item refs exist only between Show and Hide, and the list ref doubles as the
 * expanded flag.
 */
#include "engine/ui/dropdown.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/assets/template.h"
#include "engine/assets/texture.h"
#include "engine/core/object_clone.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_rect.h"

namespace engine {

// Accepts a bare string or an object with "text"; an object without that key throws. The image is
// not read here.
void from_json(const nlohmann::json& j, DropdownOption& o) {
  if (j.is_string()) o.text = j.get<std::string>();
  else o.text = j.at("text").get<std::string>();
}

Text* Dropdown::captionText() const {
  ResolvePaths();
  return caption_.get();
}
void Dropdown::SetCaptionText(Text* t) {
  caption_ = Ref<Text>(t);
  RefreshShownValue();
}
UiRect* Dropdown::templateRect() const {
  ResolvePaths();
  return template_.get();
}
void Dropdown::SetTemplate(UiRect* t) { template_ = Ref<UiRect>(t); }

// Runs on each access, so a path that finds nothing is tried again next time. A ref that is
// already set wins over its path, which is why the cached refs are mutable.
void Dropdown::ResolvePaths() const {
  if (!captionTextPath.empty() && !caption_)
    if (SceneObject* o = ResolveObjectPath(this, captionTextPath)) caption_ = Ref<Text>(o->GetComponent<Text>());
  if (!templatePath.empty() && !template_)
    if (SceneObject* o = ResolveObjectPath(this, templatePath))
      template_ = Ref<UiRect>(dynamic_cast<UiRect*>(o->transform()));
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
  for (const auto& t : texts) options.push_back(DropdownOption{t, nullptr});
  RefreshShownValue();
}

void Dropdown::ClearOptions() {
  options.clear();
  // Resets the index directly, so onValueChanged does not fire.
  value_ = 0;
  RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
  // The options vector is public and can shrink without value_ following, hence the range check;
  // out of range blanks the caption.
  if (Text* c = captionText())
    c->SetText(value_ >= 0 && value_ < static_cast<int>(options.size()) ? options[static_cast<size_t>(value_)].text : "");
}

void Dropdown::Set(int v, bool notify) {
  // With three options, 7 becomes 2 and -1 becomes 0. The empty case is split off because clamp
  // needs a high bound not below the low one.
  if (options.empty()) v = 0;
  else v = std::clamp(v, 0, static_cast<int>(options.size()) - 1);
  // Listeners hear only real changes, but the caption is still redrawn because the option's text
  // may have changed.
  if (v == value_) {
    RefreshShownValue();
    return;
  }
  value_ = v;
  RefreshShownValue();
  if (notify) onValueChanged.Invoke(this, value_);
}

std::vector<SceneObject*> Dropdown::items() const {
  std::vector<SceneObject*> out;
  for (auto& r : items_)
    if (r) out.push_back(r.get());
  return out;
}

void Dropdown::Show() {
  if (IsExpanded() || !isActiveAndEnabled() || !IsInteractable()) return;
  UiRect* tpl = templateRect();
  if (!tpl) {
    Log::Error("Dropdown \"" + sceneObject()->name() + "\": no template at \"" + templatePath + "\"");
    return;
  }
  // Checked before anything is created, so a bad template leaves no stray blocker behind.
  Transform* itemTpl = tpl->FindDeep("Item");
  if (!itemTpl || !itemTpl->sceneObject()->GetComponent<Toggle>()) {
    Log::Error("Dropdown \"" + sceneObject()->name() + "\": the template needs an \"Item\" with a Toggle");
    return;
  }
  Canvas* root = rectTransform() ? rectTransform()->rootCanvas() : nullptr;
  // The blocker covers the root canvas beneath the list: a tap outside closes it.
  if (root && root->rectTransform()) {
    SceneObject* blocker = SceneObject::Create("Blocker");
    auto* br = blocker->AddComponent<UiRect>();
    br->SetParent(root->transform(), false);
    br->SetAnchorMin(Vector2{0, 0});
    br->SetAnchorMax(Vector2{1, 1});
    br->SetSizeDelta(Vector2{0, 0});
    br->SetLocalScale(Vector3{1, 1, 1});
    br->SetAnchoredPosition(Vector2{0, 0});
    auto* bc = blocker->AddComponent<Canvas>();
    bc->overrideSorting = true;
    // One below the list's 30000, so the items stay in front of the blocker.
    bc->sortingOrder = 29999;
    // Its own canvas sorts above the screen, so it needs its own raycaster to be hit.
    blocker->AddComponent<GraphicRaycaster>();
    blocker->AddComponent<EmptyGraphic>();
    auto* button = blocker->AddComponent<Button>();
    button->transition = Selectable::Transition::None;
    // The callback holds a Ref and tests it, so a click arriving after the dropdown is gone does
    // nothing.
    Ref<Dropdown> self(this);
    button->onClick.AddListener([self] {
      if (Dropdown* d = self.get()) d->Hide();
    });
    blocker_ = Ref<SceneObject>(blocker);
  }
  SceneObject* list = CloneSceneObject(tpl->sceneObject(), tpl->parent());
  list->SetName("Dropdown List");
  auto* lc = list->GetComponent<Canvas>() ? list->GetComponent<Canvas>() : list->AddComponent<Canvas>();
  lc->overrideSorting = true;
  lc->sortingOrder = 30000;
  if (!list->GetComponent<GraphicRaycaster>()) list->AddComponent<GraphicRaycaster>();
  list_ = Ref<SceneObject>(list);
  Transform* first = list->transform()->FindDeep("Item");
  items_.clear();
  Ref<Dropdown> self(this);
  auto* firstRect = dynamic_cast<UiRect*>(first);
  const Vector2 firstPos = firstRect ? firstRect->anchoredPosition() : Vector2{0, 0};
  const float step = firstRect ? firstRect->rect().height : 0;
  for (size_t i = 0; i < options.size(); ++i) {
    SceneObject* item = i == 0 ? first->sceneObject() : CloneSceneObject(first->sceneObject(), first->parent());
    // One below the other, from the template item's place down.
    if (auto* ir = dynamic_cast<UiRect*>(item->transform()))
      ir->SetAnchoredPosition(Vector2{firstPos.x, firstPos.y - step * static_cast<float>(i)});
    item->SetName("Item " + std::to_string(i) + ": " + options[i].text);
    item->SetActive(true);
    if (Text* label = item->GetComponentInChildren<Text>(true)) label->SetText(options[i].text);
    if (Image* icon = item->transform()->FindDeep("Item Image") ? item->transform()->FindDeep("Item Image")->sceneObject()->GetComponent<Image>() : nullptr)
      icon->SetSprite(options[i].image.get());
    auto* toggle = item->GetComponent<Toggle>();
    // Marking the current choice must not raise the toggle's event, or opening the list could
    // count as a pick.
    toggle->SetIsOnWithoutNotify(static_cast<int>(i) == value_);
    const int index = static_cast<int>(i);
    toggle->onValueChanged.AddListener([self, index](bool on) {
      Dropdown* d = self.get();
      if (!d || !on) return;
      // Value listeners run before Hide, so they still see the dropdown expanded.
      d->SetValue(index);
      d->Hide();
    });
    items_.emplace_back(item);
  }
  // The loop never ran, so the cloned sample item would otherwise show as a choice.
  if (options.empty()) first->sceneObject()->SetActive(false);
  list->SetActive(true);
}

void Dropdown::Hide() {
  if (SceneObject* l = list_.get()) Object::Destroy(l);
  if (SceneObject* b = blocker_.get()) Object::Destroy(b);
  // Dropping the refs makes IsExpanded false at once; calling Hide while closed is harmless.
  list_ = nullptr;
  blocker_ = nullptr;
  items_.clear();
}

void Dropdown::OnPointerClick(PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  Show();
}
void Dropdown::OnSubmit(BaseEventData&) { Show(); }
void Dropdown::OnCancel(BaseEventData&) { Hide(); }

void Dropdown::Start() {
  if (UiRect* t = templateRect()) t->sceneObject()->SetActive(false);
  RefreshShownValue();
}

void Dropdown::OnDisable() {
  // The blocker is parented to the root canvas, so disabling this object alone would leave it
  // covering the screen.
  Hide();
  Selectable::OnDisable();
}

}  // namespace engine
