/*
 * Flips a toggle between on and off, shows the state through its graphic's alpha, and keeps
 * toggles in one group exclusive. Clicks and submits reach Set through SetIsOn; Set checks the
 * group's rule, stores the new state, has the group turn the others off, then redraws and
 * notifies. Toggles join the group's member list in OnEnable and leave it in OnDisable, so a
 * disabled toggle neither blocks nor is changed by the others.
 */
#include "engine/ui/toggle.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/ui/graphic.h"

namespace engine {

Toggle::~Toggle() = default;

Graphic* Toggle::graphic() const { return graphic_.get(); }
void Toggle::SetGraphic(Graphic* g) {
  graphic_ = Ref<Graphic>(g);
  ShowGraphic();
}
ToggleGroup* Toggle::group() const { return group_.get(); }

void Toggle::SetGroup(ToggleGroup* g) {
  if (group_.get() == g) return;
  if (ToggleGroup* old = group_.get()) old->UnregisterToggle(this);
  group_ = Ref<ToggleGroup>(g);
  // A disabled toggle only remembers the group here; OnEnable registers it later.
  if (g && isActiveAndEnabled()) {
    g->RegisterToggle(this);
    if (isOn_) g->NotifyToggleOn(this);
  }
}

void Toggle::Set(bool on, bool notify) {
  if (isOn_ == on) return;
  ToggleGroup* g = group_.get();
  // The last one on in a group that may not be empty stays on.
  if (!on && g && isActiveAndEnabled() && !g->allowSwitchOff && g->AnyTogglesOn()) {
    // With A on and B off, A.Set(false) finds no other member on and returns without an event.
    // Turning B on instead switches A off through NotifyToggleOn, which does not pass this check.
    bool othersOn = false;
    for (Toggle* t : g->ActiveToggles())
      if (t != this) othersOn = true;
    if (!othersOn) return;
  }
  isOn_ = on;
  // isOn_ is already stored, so listeners of the toggles going off see this one as on. Their
  // events fire before this toggle's own.
  if (on && g && isActiveAndEnabled()) g->NotifyToggleOn(this, notify);
  ShowGraphic();
  if (notify) onValueChanged.Invoke(this, isOn_);
}

void Toggle::ShowGraphic() {
  if (Graphic* g = graphic_.get()) {
    Color t = g->tint();
    t.a = isOn_ ? 1.f : 0.f;
    g->SetTint(t);
  }
}

void Toggle::OnPointerClick(PointerEventData& e) {
  if (e.button != PointerButton::Left || !isActiveAndEnabled() || !IsInteractable()) return;
  SetIsOn(!isOn_);
}

void Toggle::OnSubmit(BaseEventData&) {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  SetIsOn(!isOn_);
}

void Toggle::OnEnable() {
  Selectable::OnEnable();
  // The path is used only while no group is set, so a group given through SetGroup wins.
  if (!group_ && !groupPath.empty())
    if (SceneObject* o = ResolveObjectPath(this, groupPath)) group_ = Ref<ToggleGroup>(o->GetComponent<ToggleGroup>());
  if (ToggleGroup* g = group_.get()) {
    g->RegisterToggle(this);
    // Enabling a toggle that is on turns the others off without raising their events.
    if (isOn_) g->NotifyToggleOn(this, false);
  }
  ShowGraphic();
}

void Toggle::OnDisable() {
  if (ToggleGroup* g = group_.get()) g->UnregisterToggle(this);
  Selectable::OnDisable();
}

ToggleGroup::~ToggleGroup() = default;

void ToggleGroup::RegisterToggle(Toggle* t) {
  for (auto& r : toggles_)
    if (r.get() == t) return;
  toggles_.emplace_back(t);
}

void ToggleGroup::UnregisterToggle(Toggle* t) {
  // Also drops references whose toggle is gone.
  std::erase_if(toggles_, [t](const Ref<Toggle>& r) { return !r || r.get() == t; });
}

void ToggleGroup::NotifyToggleOn(Toggle* on, bool notify) {
  // Walks a copy, because a listener may enable, disable or regroup toggles and so change toggles_
  // during the loop.
  for (auto& r : std::vector<Ref<Toggle>>(toggles_))
    if (Toggle* t = r.get(); t && t != on && t->isOn()) {
      t->isOn_ = false;
      t->ShowGraphic();
      if (notify) t->onValueChanged.Invoke(t, false);
    }
}

bool ToggleGroup::AnyTogglesOn() const {
  return std::any_of(toggles_.begin(), toggles_.end(), [](const Ref<Toggle>& r) { return r && r->isOn(); });
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
  std::vector<Toggle*> out;
  for (auto& r : toggles_)
    if (r && r->isOn()) out.push_back(r.get());
  return out;
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
  const bool old = allowSwitchOff;
  // Lifted for the loop, since Set would otherwise refuse to turn off the last member that is on.
  allowSwitchOff = true;
  for (auto& r : std::vector<Ref<Toggle>>(toggles_))
    if (Toggle* t = r.get()) t->Set(false, notify);
  allowSwitchOff = old;
}

void ToggleGroup::EnsureValidState() {
  if (!allowSwitchOff && !AnyTogglesOn())
    for (auto& r : toggles_)
      if (r) {
        r->SetIsOn(true);
        // Stopping here keeps one member on, and also avoids walking toggles_ after listeners may
        // have changed it.
        break;
      }
}

}  // namespace engine
