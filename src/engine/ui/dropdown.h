#pragma once
// A dropdown: shows the chosen option in its caption; a tap opens a list built from its (inactive) template
// child, one item per option (the template's "Item" with a Toggle and a Text), over a blocker that closes it.
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace engine {

class Text;
class Image;
class UiRect;

struct DropdownOption {
  std::string text;
  Ref<Sprite> image;
};
void from_json(const nlohmann::json& j, DropdownOption& o);

class Dropdown : public Selectable, public PointerClickHandler, public SubmitHandler, public CancelHandler {
 public:
  UiEvent<int> onValueChanged;
  std::vector<DropdownOption> options;
  std::string captionTextPath, templatePath = "Template";

  int value() const { return value_; }
  void SetValue(int v) { Set(v, true); }
  void SetValueWithoutNotify(int v) { Set(v, false); }
  Text* captionText() const;
  void SetCaptionText(Text* t);
  UiRect* templateRect() const;
  void SetTemplate(UiRect* t);

  void AddOptions(const std::vector<std::string>& texts);
  void ClearOptions();
  void RefreshShownValue();
  bool IsExpanded() const { return list_ != nullptr; }
  void Show();
  void Hide();
  // The list's items while shown, in option order.
  std::vector<SceneObject*> items() const;

  void OnPointerClick(PointerEventData& e) override;
  void OnSubmit(BaseEventData& e) override;
  void OnCancel(BaseEventData& e) override;
  void Start() override;
  void OnDisable() override;

 private:
  void Set(int v, bool notify);
  void ResolvePaths() const;
  mutable Ref<Text> caption_;
  mutable Ref<UiRect> template_;
  Ref<SceneObject> list_;
  Ref<SceneObject> blocker_;
  std::vector<Ref<SceneObject>> items_;
  int value_ = 0;
};

}  // namespace engine
