/*
 * Keeps the entry's text as UTF-8 and edits it as code points: an edit decodes the whole string,
 * changes it, encodes it back, refreshes the label and only then raises onValueChanged. Typed text
 * and text set from code both pass through Validate, character by character. A left click or a
 * submit event gives focus, and from then on OnUpdateSelected polls the keyboard. Focus ends only
 * through DeactivateInputField, which raises onEndEdit. The caret counts code points, so it
 * indexes the decoded string and not the stored bytes.
 */
#include "engine/ui/input_field.h"

#include <algorithm>
#include <cctype>

#include "engine/core/input.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/ui/event_system.h"
#include "engine/ui/text.h"

namespace engine {
namespace {

// The lead byte gives the sequence length. A byte that cannot lead, or a sequence cut off by the
// end of the string, becomes U+FFFD and only one byte is skipped, so decoding picks up again at
// the next byte.
std::u32string ToU32(const std::string& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) {
      out += U'\uFFFD';
      ++i;
      continue;
    }
    // The length bits are masked off the lead byte, then each following byte adds six bits: C3 A9
    // gives 0x03, then 0x03 << 6 | 0x29 = 0xE9.
    char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out += cp;
    i += n;
  }
  return out;
}

// The reverse of ToU32, picking the shortest form by range: 0x20AC lies below 0x10000 and becomes
// the three bytes E2 82 AC.
std::string ToUtf8(const std::u32string& s) {
  std::string out;
  for (char32_t cp : s) {
    if (cp < 0x80) out += static_cast<char>(cp);
    else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

bool IsDigit(uint32_t c) { return c >= '0' && c <= '9'; }
// Everything from 0x80 up counts as a letter, so accented and non-Latin characters pass the
// Alphanumeric, Name and EmailAddress checks.
bool IsLetter(uint32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80; }

// The key names typing produces, with the character each one types.
const std::pair<const char*, char> kTypingKeys[] = {
    {"a", 'a'}, {"b", 'b'}, {"c", 'c'}, {"d", 'd'}, {"e", 'e'}, {"f", 'f'}, {"g", 'g'}, {"h", 'h'}, {"i", 'i'},
    {"j", 'j'}, {"k", 'k'}, {"l", 'l'}, {"m", 'm'}, {"n", 'n'}, {"o", 'o'}, {"p", 'p'}, {"q", 'q'}, {"r", 'r'},
    {"s", 's'}, {"t", 't'}, {"u", 'u'}, {"v", 'v'}, {"w", 'w'}, {"x", 'x'}, {"y", 'y'}, {"z", 'z'}, {"0", '0'},
    {"1", '1'}, {"2", '2'}, {"3", '3'}, {"4", '4'}, {"5", '5'}, {"6", '6'}, {"7", '7'}, {"8", '8'}, {"9", '9'},
    {"space", ' '}, {"-", '-'}, {".", '.'}, {",", ','}, {"@", '@'}, {"_", '_'}, {"'", '\''},
};

}  // namespace

Text* InputField::textComponent() const {
  ResolvePaths();
  return text_component_.get();
}
void InputField::SetTextComponent(Text* t) {
  text_component_ = Ref<Text>(t);
  UpdateLabel();
}
Graphic* InputField::placeholder() const {
  ResolvePaths();
  return placeholder_.get();
}
void InputField::SetPlaceholder(Graphic* g) {
  placeholder_ = Ref<Graphic>(g);
  UpdateLabel();
}

// Looks a path up only while its reference is empty, so a component set directly wins over the
// path, and a lookup that found nothing is tried again on the next call. The references are
// mutable so that the const getters can do this.
void InputField::ResolvePaths() const {
  if (!textComponentPath.empty() && !text_component_)
    if (SceneObject* o = ResolveObjectPath(this, textComponentPath)) text_component_ = Ref<Text>(o->GetComponent<Text>());
  if (!placeholderPath.empty() && !placeholder_)
    if (SceneObject* o = ResolveObjectPath(this, placeholderPath)) placeholder_ = Ref<Graphic>(o->GetComponent<Graphic>());
}

// Judges one character against the text it would join, so callers must pass the text as it stands
// after the characters already accepted. pos must lie within 0 and the length of current.
uint32_t InputField::Validate(const std::u32string& current, int pos, uint32_t ch) const {
  if (ch == 0 || ch == '\r') return 0;
  if (ch == '\n' && lineType != LineType::MultiLineNewline) return 0;
  switch (contentType) {
    case ContentType::Standard:
    case ContentType::Autocorrected:
    case ContentType::Password: return ch;
    case ContentType::Pin: return IsDigit(ch) ? ch : 0;
    case ContentType::IntegerNumber:
      // A digit at position 0 is refused when the text starts with a minus, since it would land in
      // front of the sign.
      if (IsDigit(ch)) return (pos == 0 && !current.empty() && current[0] == U'-') ? 0 : ch;
      return ch == '-' && pos == 0 && (current.empty() || current[0] != U'-') ? ch : 0;
    case ContentType::DecimalNumber:
      if (IsDigit(ch)) return (pos == 0 && !current.empty() && current[0] == U'-') ? 0 : ch;
      if (ch == '-') return pos == 0 && (current.empty() || current[0] != U'-') ? ch : 0;
      if (ch == '.') return current.find(U'.') == std::u32string::npos ? ch : 0;
      return 0;
    case ContentType::Alphanumeric: return IsDigit(ch) || IsLetter(ch) ? ch : 0;
    case ContentType::Name:
      if (IsLetter(ch)) return ch;
      // A space or apostrophe needs a character before it that is not a space, so a name cannot
      // start with either or hold two spaces typed in a row.
      if (ch == ' ' || ch == '\'') return pos > 0 && current[static_cast<size_t>(pos) - 1] != U' ' ? ch : 0;
      return 0;
    case ContentType::EmailAddress:
      if (IsDigit(ch) || IsLetter(ch)) return ch;
      if (ch == '@') return current.find(U'@') == std::u32string::npos ? ch : 0;
      return std::string_view("!#$%&'*+-/=?^_`{|}~.").find(static_cast<char>(ch)) != std::string_view::npos && ch < 0x80 ? ch : 0;
  }
  return ch;
}

void InputField::Set(const std::string& t, bool notify) {
  // Text set from code passes the same checks typing does.
  std::u32string in = ToU32(t), out;
  for (char32_t c : in) {
    // The limit counts accepted characters only: with limit 3 and IntegerNumber, "a1b234" gives
    // "123".
    if (characterLimit > 0 && static_cast<int>(out.size()) >= characterLimit) break;
    if (uint32_t ok = Validate(out, static_cast<int>(out.size()), c)) out += static_cast<char32_t>(ok);
  }
  std::string next = ToUtf8(out);
  caret_ = std::min(caret_, static_cast<int>(out.size()));
  // Text that comes out the same after filtering raises no event, even when notify is set.
  if (next == text_) return;
  text_ = std::move(next);
  UpdateLabel();
  if (notify) onValueChanged.Invoke(this, text_);
}

void InputField::SetCaretPosition(int p) { caret_ = std::clamp(p, 0, static_cast<int>(ToU32(text_).size())); }

void InputField::AppendText(const std::string& s) {
  if (readOnly) return;
  std::u32string cur = ToU32(text_);
  bool changed = false;
  for (char32_t c : ToU32(s)) {
    if (c == '\n' && lineType != LineType::MultiLineNewline) {
      Submit();
      return;
    }
    if (characterLimit > 0 && static_cast<int>(cur.size()) >= characterLimit) break;
    // Checked against the growing copy, so earlier characters of the same string count: "1.2.3"
    // added to an empty DecimalNumber field gives "1.23". The whole string raises one
    // onValueChanged.
    if (uint32_t ok = Validate(cur, caret_, c)) {
      cur.insert(static_cast<size_t>(caret_), 1, static_cast<char32_t>(ok));
      ++caret_;
      changed = true;
    }
  }
  if (!changed) return;
  text_ = ToUtf8(cur);
  UpdateLabel();
  onValueChanged.Invoke(this, text_);
}

void InputField::Backspace() {
  if (readOnly || caret_ <= 0) return;
  std::u32string cur = ToU32(text_);
  cur.erase(static_cast<size_t>(caret_) - 1, 1);
  --caret_;
  text_ = ToUtf8(cur);
  UpdateLabel();
  onValueChanged.Invoke(this, text_);
}

// The caret stays put, because the character after the erased one moves into its place.
void InputField::ForwardDelete() {
  std::u32string cur = ToU32(text_);
  if (readOnly || caret_ >= static_cast<int>(cur.size())) return;
  cur.erase(static_cast<size_t>(caret_), 1);
  text_ = ToUtf8(cur);
  UpdateLabel();
  onValueChanged.Invoke(this, text_);
}

// Listeners get onSubmit before the onEndEdit that DeactivateInputField raises.
void InputField::Submit() {
  onSubmit.Invoke(this, text_);
  DeactivateInputField();
}

void InputField::UpdateLabel() {
  ResolvePaths();
  if (Text* t = text_component_.get()) {
    if (contentType == ContentType::Password || contentType == ContentType::Pin) {
      std::string masked;
      // One mask per code point, not per byte: a two-byte character still shows a single
      // asteriskChar.
      for (size_t i = 0, n = ToU32(text_).size(); i < n; ++i) masked += asteriskChar;
      t->SetText(masked);
    } else {
      t->SetText(text_);
    }
  }
  if (Graphic* p = placeholder_.get()) p->SetEnabled(text_.empty());
}

// A read-only field can still take focus; the editing methods check readOnly themselves. The caret
// starts behind the last character.
void InputField::ActivateInputField() {
  if (focused_ || !IsInteractable() || !isActiveAndEnabled()) return;
  focused_ = true;
  caret_ = static_cast<int>(ToU32(text_).size());
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Cleared before the event, so a listener that calls back into DeactivateInputField does not
  // raise onEndEdit again.
  focused_ = false;
  endedFrame_ = Time::frame();
  onEndEdit.Invoke(this, text_);
}

void InputField::OnPointerClick(PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  ActivateInputField();
}

void InputField::OnUpdateSelected(BaseEventData& e) {
  if (!focused_) return;
  // Keys pressed in the same frame are added in table order, not in the order they were hit, and
  // each raises its own change event. Backspace and the caret keys come after them.
  for (auto& [key, ch] : kTypingKeys)
    if (Input::GetKeyDown(key)) {
      char c = ch;
      if (Input::GetKey("left shift") || Input::GetKey("right shift")) c = static_cast<char>(std::toupper(c));
      AppendText(std::string(1, c));
    }
  if (Input::GetKeyDown("backspace")) Backspace();
  if (Input::GetKeyDown("delete")) ForwardDelete();
  if (Input::GetKeyDown("left")) SetCaretPosition(caret_ - 1);
  if (Input::GetKeyDown("right")) SetCaretPosition(caret_ + 1);
  if (Input::GetKeyDown("home")) SetCaretPosition(0);
  // Just a number beyond the text length; SetCaretPosition clamps it to the end, as it does for
  // steps past either end.
  if (Input::GetKeyDown("end")) SetCaretPosition(1 << 30);
  if (Input::GetKeyDown("return")) {
    if (lineType == LineType::MultiLineNewline) AppendText("\n");
    else Submit();
  }
  if (Input::GetKeyDown("escape")) DeactivateInputField();
  e.Use();
}

void InputField::OnSubmit(BaseEventData&) {
  // Submit focuses; a second submit (return while focused) is handled as typing.
  if (!focused_ && endedFrame_ != Time::frame()) ActivateInputField();
}

// The edit ends before the base class reacts, so onEndEdit listeners run first. OnDisable keeps
// the same order.
void InputField::OnDeselect(BaseEventData& e) {
  DeactivateInputField();
  Selectable::OnDeselect(e);
}

void InputField::OnEnable() {
  Selectable::OnEnable();
  UpdateLabel();
}

void InputField::OnDisable() {
  DeactivateInputField();
  Selectable::OnDisable();
}

}  // namespace engine
