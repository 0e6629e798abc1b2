#pragma once
// A text entry: a tap focuses it; while focused, typed text (Engine.Input keys, or text handed over as
// an input method would) is validated by content type, limited in length, and shown through its text
// component (masked for passwords), with a placeholder while empty.
#include <string>

#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace engine {

class Text;

class InputField : public Selectable, public PointerClickHandler, public UpdateSelectedHandler, public SubmitHandler {
 public:
  enum class ContentType {
    Standard = 0, Autocorrected = 1, IntegerNumber = 2, DecimalNumber = 3, Alphanumeric = 4, Name = 5,
    EmailAddress = 6, Password = 7, Pin = 8,
  };
  enum class LineType { SingleLine = 0, MultiLineSubmit = 1, MultiLineNewline = 2 };

  UiEvent<std::string> onValueChanged;
  UiEvent<std::string> onEndEdit;
  UiEvent<std::string> onSubmit;

  const std::string& text() const { return text_; }
  void SetText(const std::string& t) { Set(t, true); }
  void SetTextWithoutNotify(const std::string& t) { Set(t, false); }
  // Code points; 0 is no limit.
  int characterLimit = 0;
  ContentType contentType = ContentType::Standard;
  LineType lineType = LineType::SingleLine;
  bool readOnly = false;
  std::string asteriskChar = "*";

  Text* textComponent() const;
  void SetTextComponent(Text* t);
  Graphic* placeholder() const;
  void SetPlaceholder(Graphic* g);
  std::string textComponentPath, placeholderPath;

  bool isFocused() const { return focused_; }
  // Caret, in code points from the start.
  int caretPosition() const { return caret_; }
  void SetCaretPosition(int p);
  void ActivateInputField();
  void DeactivateInputField();
  // Inserts text at the caret as typing would (validation and limit apply).
  void AppendText(const std::string& s);
  // The character the content type lets through at that position, or 0 for none.
  uint32_t Validate(const std::u32string& current, int pos, uint32_t ch) const;

  void OnPointerClick(PointerEventData& e) override;
  void OnUpdateSelected(BaseEventData& e) override;
  void OnSubmit(BaseEventData& e) override;
  void OnDeselect(BaseEventData& e) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Set(const std::string& t, bool notify);
  void UpdateLabel();
  void ResolvePaths() const;
  void Backspace();
  void ForwardDelete();
  void Submit();

  std::string text_;
  mutable Ref<Text> text_component_;
  mutable Ref<Graphic> placeholder_;
  bool focused_ = false;
  int caret_ = 0;
  // The frame typing ended in: the same key's submit event must not focus the field again.
  long long endedFrame_ = -1;
};

}  // namespace engine
