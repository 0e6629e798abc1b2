// Script and template registration of the controls, text, fonts and layout.
#include "engine/assets/asset.h"
#include "engine/assets/texture.h"
#include "engine/lua/bind.h"
#include "engine/ui/button.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/font_library.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_event_ref.h"
#include "engine/ui/ui_rect.h"

namespace engine {

// Reads a padding from either JSON form, an array of four integers or an object with named sides.
// It stays outside the unnamed namespace below because the JSON library finds it by
// argument-dependent lookup, which does not look into unnamed namespaces.
void from_json(const nlohmann::json& j, RectOffset& r) {
  if (j.is_array()) {
    // at() throws when the array has fewer than four entries, and further entries are ignored. The
    // new value is built completely before the assignment, so a short array leaves r as it was.
    r = RectOffset{j.at(0).get<int>(), j.at(1).get<int>(), j.at(2).get<int>(), j.at(3).get<int>()};
    return;
  }
  // A missing side becomes 0 and does not keep its earlier value: {"left": 8, "top": 4} gives left
  // 8, right 0, top 4, bottom 0. A value that is neither an array nor an object makes value()
  // throw.
  r.left = j.value("left", 0);
  r.right = j.value("right", 0);
  r.top = j.value("top", 0);
  r.bottom = j.value("bottom", 0);
}

namespace {

// A template-only field (listener lists, option lists): read from JSON and copied by clones, never
// a script property.
template <typename T, auto M>
void TemplateField(lua::ClassBuilder<T>& b, const char* name) {
  using V = typename lua::MemberTraits<M>::Type;
  // The member pointer is a template argument, so both lambdas capture nothing. The casts from
  // void* do no base adjustment: callers must pass the address of the T object itself, which
  // matters for controls with several bases, such as Button. Reading replaces the whole member,
  // and get throws if the JSON does not fit V.
  b.info().fields.push_back({name, [](void* obj, const nlohmann::json& j) { static_cast<T*>(obj)->*M = j.get<V>(); },
                             [](void* to, const void* from) { static_cast<T*>(to)->*M = static_cast<const T*>(from)->*M; }});
}

// Layout fields that scripts set: the group or element rebuilds.
template <auto M>
auto DirtyGet(typename lua::MemberTraits<M>::Class& o) {
  // Returns a copy, so a script that changes a part of a returned vector must assign the whole
  // value back to reach the layout.
  return o.*M;
}
// The class and value types come from the member pointer, so one template serves groups, elements
// and size fitters alike; the class only needs a SetDirty method.
template <auto M>
void DirtySet(typename lua::MemberTraits<M>::Class& o, typename lua::MemberTraits<M>::Type v) {
  // The value is stored before SetDirty, so that a rebuild reads the new one. There is no
  // comparison with the old value: assigning the same number again marks the layout dirty too.
  o.*M = v;
  o.SetDirty();
}

// Makes a new reference object on every read of the script property. Each one points at the same
// event inside the button, so listeners live in the control and not in the reference. The control
// is passed along with the event because the event is a part of it and has no lifetime of its own.
std::shared_ptr<UiEventRef<>> ButtonClick(Button& b) { return std::make_shared<UiEventRef<>>(&b, &b.onClick); }
// The type argument must equal that of the control's event, here the new on or off state, and must
// have its own RegisterEvent call in the registration block.
std::shared_ptr<UiEventRef<bool>> ToggleChanged(Toggle& t) { return std::make_shared<UiEventRef<bool>>(&t, &t.onValueChanged); }
std::shared_ptr<UiEventRef<float>> SliderChanged(Slider& s) { return std::make_shared<UiEventRef<float>>(&s, &s.onValueChanged); }
// Scrolling reports both axes in one Vector2, hence the separate vector event type.
std::shared_ptr<UiEventRef<Vector2>> ScrollChanged(ScrollRect& s) {
  return std::make_shared<UiEventRef<Vector2>>(&s, &s.onValueChanged);
}
// The three events of an input field carry a string, so they share one script type and differ only
// in the member they point at.
std::shared_ptr<UiEventRef<std::string>> InputChanged(InputField& f) {
  return std::make_shared<UiEventRef<std::string>>(&f, &f.onValueChanged);
}
std::shared_ptr<UiEventRef<std::string>> InputEndEdit(InputField& f) {
  return std::make_shared<UiEventRef<std::string>>(&f, &f.onEndEdit);
}
std::shared_ptr<UiEventRef<std::string>> InputSubmit(InputField& f) {
  return std::make_shared<UiEventRef<std::string>>(&f, &f.onSubmit);
}
// The dropdown's event carries an int, like its value property.
std::shared_ptr<UiEventRef<int>> DropdownChanged(Dropdown& d) { return std::make_shared<UiEventRef<int>>(&d, &d.onValueChanged); }

// Registers one instantiation of the event reference as a script type. Each argument list used by
// the functions above needs one call, since a different A is an unrelated C++ type. A new kind of
// event therefore takes both a function that makes the reference and a RegisterEvent line.
template <typename... A>
void RegisterEvent(const char* name) {
  // The builder's type depends on A, so the template keyword is needed before each member
  // template; without it the compiler would read the angle bracket as a comparison. The two counts
  // have no setter and are read-only for scripts.
  lua::ClassBuilder<UiEventRef<A...>>(name)
      .template method<&UiEventRef<A...>::AddListener>("AddListener")
      .template method<&UiEventRef<A...>::RemoveListener>("RemoveListener")
      .template method<&UiEventRef<A...>::RemoveAllListeners>("RemoveAllListeners")
      .template method<&UiEventRef<A...>::Invoke>("Invoke")
      .template property<&UiEventRef<A...>::listenerCount>("listenerCount")
      .template property<&UiEventRef<A...>::persistentCount>("persistentCount");
}

// Selectable: the transition colours one by one.
Color NormalColor(Selectable& s) { return s.colors.normalColor; }
// The colours sit inside the colors member, which a member pointer to Selectable cannot reach one
// by one, hence these pairs. The setter changes only its own colour; templates load the whole
// block at once through TemplateField.
void SetNormalColor(Selectable& s, Color c) { s.colors.normalColor = c; }
Color PressedColor(Selectable& s) { return s.colors.pressedColor; }
void SetPressedColor(Selectable& s, Color c) { s.colors.pressedColor = c; }
Color HighlightedColor(Selectable& s) { return s.colors.highlightedColor; }
void SetHighlightedColor(Selectable& s, Color c) { s.colors.highlightedColor = c; }
Color DisabledColor(Selectable& s) { return s.colors.disabledColor; }
void SetDisabledColor(Selectable& s, Color c) { s.colors.disabledColor = c; }
// The number follows the State table in the registration block, from 0 for Normal to 4 for
// Disabled. It has no setter, so scripts can read the state but not force it.
int StateOf(Selectable& s) { return static_cast<int>(s.currentState()); }

// Enumerations cross to scripts as plain integers, whose names come from the enumeration tables in
// the registration block.
int TextStyle(Text& t) { return static_cast<int>(t.fontStyle()); }
void SetTextStyle(Text& t, int v) {
  // The check comes before the cast, because a cast to an enumeration accepts numbers that name no
  // style. The limits must move together with the FontStyle table: 3 is BoldAndItalic, the last
  // entry.
  if (v < 0 || v > 3) throw std::invalid_argument("Text.fontStyle must be 0..3");
  t.SetFontStyle(static_cast<FontStyle>(v));
}
int TextAlign(Text& t) { return static_cast<int>(t.alignment()); }
void SetTextAlign(Text& t, int v) {
  // The nine anchors run row by row from the top, three to a row. The row is v / 3 and the column
  // v % 3: 5 gives row 1, column 2, which is MiddleRight.
  if (v < 0 || v > 8) throw std::invalid_argument("Text.alignment must be 0..8");
  t.SetAlignment(static_cast<TextAnchor>(v));
}
int HOverflow(Text& t) { return static_cast<int>(t.horizontalOverflow()); }
void SetHOverflow(Text& t, int v) {
  // 0 wraps and 1 overflows. The message names the script property, so the author of the script
  // sees which assignment failed.
  if (v < 0 || v > 1) throw std::invalid_argument("Text.horizontalOverflow must be 0 or 1");
  t.SetHorizontalOverflow(static_cast<HorizontalWrapMode>(v));
}
int VOverflow(Text& t) { return static_cast<int>(t.verticalOverflow()); }
void SetVOverflow(Text& t, int v) {
  // The same two numbers mean something else here than on the horizontal axis: 0 is Truncate, not
  // Wrap, while 1 is Overflow in both.
  if (v < 0 || v > 1) throw std::invalid_argument("Text.verticalOverflow must be 0 or 1");
  t.SetVerticalOverflow(static_cast<VerticalWrapMode>(v));
}
float TextPreferredWidth(Text& t) { return t.preferredWidth(); }
float TextPreferredHeight(Text& t) { return t.preferredHeight(); }
// Line i (0-based): its first character, then height, top y and width as extra results.
int TextLine(Text& t, int i, float& height, float& topY, float& width) {
  // Bound by reference, so asking for one line does not copy the whole list.
  const auto& lines = t.generator().lines();
  // The negative test must stand on its own, since a negative index cast to size_t would turn into
  // a huge one. With no lines at all even index 0 throws, so scripts should compare with lineCount
  // first.
  if (i < 0 || i >= static_cast<int>(lines.size())) throw std::out_of_range("no line " + std::to_string(i));
  const auto& l = lines[static_cast<size_t>(i)];
  // The reference parameters become the further results in the order they are declared, so a
  // script receives first character, height, top y, width. Reordering the parameters would
  // silently reorder what scripts get.
  height = l.height;
  topY = l.topY;
  width = l.width;
  return l.startCharIdx;
}
// Character i: cursor x, then baseline y and width as extra results.
float TextChar(Text& t, int i, float& baselineY, float& width) {
  const auto& chars = t.generator().characters();
  // The bound is the size of the list that is about to be indexed, and the last valid index is one
  // less: with 5 entries, 4 works and 5 throws.
  if (i < 0 || i >= static_cast<int>(chars.size())) throw std::out_of_range("no character " + std::to_string(i));
  const auto& c = chars[static_cast<size_t>(i)];
  // Only the y of the cursor goes out here; its x is the main result below, so the two coordinates
  // are not adjacent in what scripts receive: x, baseline y, width.
  baselineY = c.cursorPos.y;
  width = c.charWidth;
  return c.cursorPos.x;
}
// This count, the lines and the characters come from the same generator, so they describe one
// layout of the text.
int CharCount(Text& t) { return t.generator().characterCount(); }
float FontSizeUsed(Text& t) { return t.generator().fontSizeUsed(); }
// The link under a local point, or nil.
std::optional<std::string> LinkAt(Text& t, Vector2 local) {
  // The point must be in the same local space as the glyph cells; nothing is converted here.
  const TextGenerator& g = t.generator();
  // Tests the glyphs of each link in turn and returns at the first hit, so the earlier link wins
  // where cells overlap. The character range is half open: a link starting at 3 with length 4
  // covers characters 3 to 6. Links carry no rectangle of their own here, which is why the glyph
  // cells decide. The cost is links times glyphs, fine for a click but heavy if called for many
  // texts every frame.
  for (const TextLink& link : g.links())
    for (const TextGlyph& glyph : g.glyphs())
      if (glyph.charIndex >= link.firstCharIdx && glyph.charIndex < link.firstCharIdx + link.length &&
          glyph.cell.Contains(local))
        return link.id;
  // Also reached when the point lies in a gap between two cells of the same link, since only the
  // cells count.
  return std::nullopt;
}
// A text without a face gives an empty string, so scripts need no nil check.
std::string FontFamily(Text& t) { return t.face() ? t.face()->family() : ""; }

// An empty type that only gives the static font functions a class to be registered under; no
// object of it is needed.
struct FontFacade {};
void SetDefaultFont(std::string path) { FontLibrary::SetDefaultFontPath(std::move(path)); }
std::string DefaultFontSource() {
  // Called for its effect, with the result dropped: the default font is requested first, so that
  // the source read next is the one that request settled on.
  FontLibrary::Instance().Default();
  return FontLibrary::Instance().defaultSource();
}
// A font that does not load is logged by the library; scripts see false.
bool RegisterFont(std::string name, std::string path) {
  // The library call requires somewhere to put its message. The text is dropped here, and the
  // script only learns whether the font was registered.
  std::string error;
  return FontLibrary::Instance().RegisterFile(name, path, 0, error);
}
// A font loaded as an asset, under a name texts can use.
bool RegisterFontAsset(std::string name, Font* font) {
  // A missing font is a mistake in the calling script and raises an error, unlike font data the
  // library turns down, which returns false.
  if (!font) throw std::invalid_argument("RegisterAsset needs a font");
  std::string error;
  // The library gets the asset's raw bytes, not the asset, so the name passed here is what ties
  // the font to the texts that use it.
  return FontLibrary::Instance().Register(name, font->bytes(), error);
}

ToggleGroup* ToggleGroupOf(Toggle& t) { return t.group(); }
// Goes through SetGroup instead of writing a field, so the toggle handles the change of group
// itself. Templates name the group by groupPath instead, because a live pointer cannot be written
// in JSON.
void SetToggleGroup(Toggle& t, ToggleGroup* g) { t.SetGroup(g); }
Graphic* ToggleGraphic(Toggle& t) { return t.graphic(); }
void SetToggleGraphic(Toggle& t, Graphic* g) { t.SetGraphic(g); }
// The list is returned by value: a script can switch toggles while walking it without disturbing
// the walk. The pointers do not own the toggles.
std::vector<Toggle*> ActiveToggles(ToggleGroup& g) { return g.ActiveToggles(); }
// The flag is fixed at true, so scripts call SetAllTogglesOff without an argument.
void AllOff(ToggleGroup& g) { g.SetAllTogglesOff(true); }

int SliderDirection(Slider& s) { return static_cast<int>(s.direction()); }
void SetSliderDirection(Slider& s, int d) {
  // The numbers follow the slider's Direction table: 0 and 1 are horizontal, 2 and 3 vertical.
  // Adding a direction means changing this limit and the table together.
  if (d < 0 || d > 3) throw std::invalid_argument("Slider.direction must be 0..3");
  s.SetDirection(static_cast<Slider::Direction>(d));
}
UiRect* SliderFill(Slider& s) { return s.fillRect(); }
// The fill and the handle are live references for scripts; the matching fillRectPath and
// handleRectPath fields are the form that templates use.
void SetSliderFill(Slider& s, UiRect* r) { s.SetFillRect(r); }
UiRect* SliderHandle(Slider& s) { return s.handleRect(); }
void SetSliderHandle(Slider& s, UiRect* r) { s.SetHandleRect(r); }

UiRect* ScrollContent(ScrollRect& s) { return s.content(); }
// Content and viewport change through their setters, while the plain scroll settings, such as
// elasticity and inertia, are bound directly as fields.
void SetScrollContent(ScrollRect& s, UiRect* r) { s.SetContent(r); }
UiRect* ScrollViewport(ScrollRect& s) { return s.viewport(); }
void SetScrollViewport(ScrollRect& s, UiRect* r) { s.SetViewport(r); }

Text* InputTextComponent(InputField& f) { return f.textComponent(); }
// Replaces the text component with a live object; textComponentPath is the field that names it in
// a template.
void SetInputTextComponent(InputField& f, Text* t) { f.SetTextComponent(t); }

// The options list itself is not a script property. Scripts see its size and single texts, and
// change it through AddOptions and ClearOptions; templates fill it as a whole.
int OptionCount(Dropdown& d) { return static_cast<int>(d.options.size()); }
std::string OptionText(Dropdown& d, int i) {
  // Indices start at 0, unlike Lua's own tables, so the last option is optionCount - 1. An index
  // outside the list raises an error instead of giving nil.
  if (i < 0 || i >= static_cast<int>(d.options.size())) throw std::out_of_range("no option " + std::to_string(i));
  return d.options[static_cast<size_t>(i)].text;
}
// Returned by value, so a script holds its own list of pointers to the item objects and not the
// dropdown's list.
std::vector<SceneObject*> DropdownItems(Dropdown& d) { return d.items(); }

void ForceRebuild(UiRect* r) {
  // A nil rectangle is ignored, so a script may pass the result of a failed lookup. The rebuild
  // happens during this call, so sizes can be read right after it.
  if (r) LayoutRebuilder::ForceRebuildLayoutImmediate(*r);
}
// Gives 0 for a nil rectangle, which a script cannot tell apart from a preferred width of 0.
float PreferredWidthOf(UiRect* r) { return r ? LayoutUtility::GetPreferredWidth(*r) : 0; }
float PreferredHeightOf(UiRect* r) { return r ? LayoutUtility::GetPreferredHeight(*r) : 0; }

// C++ has no pointer to a member of a member, so DirtyGet and DirtySet cannot reach the sides of
// the padding. These pairs do the same work by hand, one for each side.
int PadLeft(LayoutGroup& g) { return g.padding.left; }
// SetDirty follows the write, as in DirtySet. Setting all four sides marks the group four times.
void SetPadLeft(LayoutGroup& g, int v) { g.padding.left = v; g.SetDirty(); }
int PadRight(LayoutGroup& g) { return g.padding.right; }
void SetPadRight(LayoutGroup& g, int v) { g.padding.right = v; g.SetDirty(); }
int PadTop(LayoutGroup& g) { return g.padding.top; }
void SetPadTop(LayoutGroup& g, int v) { g.padding.top = v; g.SetDirty(); }
int PadBottom(LayoutGroup& g) { return g.padding.bottom; }
// Templates bypass these setters: they load the padding as a whole through from_json, and that
// path does not call SetDirty.
void SetPadBottom(LayoutGroup& g, int v) { g.padding.bottom = v; g.SetDirty(); }

}  // namespace

// Binds the types to their script names. Event types come first, and a base is registered before
// the classes here that name it, as with Selectable and Button. A property given one function is
// read-only. The builder is kept in b where TemplateField must add to it after the chain. Event
// names then appear twice on purpose: scripts reading onClick get a reference object, while
// templates load the listener list into the same member. The enumeration tables repeat the C++
// values by hand, so they must change together with the enums and the range checks above.
HEARTH_REGISTER {
  using lua::ClassBuilder;
  RegisterEvent<>("Engine.UI.UiEvent");
  RegisterEvent<bool>("Engine.UI.UiEventBool");
  RegisterEvent<int>("Engine.UI.UiEventInt");
  RegisterEvent<float>("Engine.UI.UiEventFloat");
  RegisterEvent<std::string>("Engine.UI.UiEventString");
  RegisterEvent<Vector2>("Engine.UI.UiEventVector2");

  {
    auto b = ClassBuilder<Text>("Engine.UI.Text");
    b.base<Graphic>()
        .property<&Text::text, &Text::SetText>("text")
        .property<&Text::font, &Text::SetFont>("font")
        .property<&Text::fontSize, &Text::SetFontSize>("fontSize")
        .property<&TextStyle, &SetTextStyle>("fontStyle")
        .property<&Text::lineSpacing, &Text::SetLineSpacing>("lineSpacing")
        .property<&TextAlign, &SetTextAlign>("alignment")
        .property<&Text::supportRichText, &Text::SetSupportRichText>("supportRichText")
        .property<&HOverflow, &SetHOverflow>("horizontalOverflow")
        .property<&VOverflow, &SetVOverflow>("verticalOverflow")
        .property<&Text::resizeTextForBestFit, &Text::SetResizeTextForBestFit>("resizeTextForBestFit")
        .property<&Text::resizeTextMinSize, &Text::SetResizeTextMinSize>("resizeTextMinSize")
        .property<&Text::resizeTextMaxSize, &Text::SetResizeTextMaxSize>("resizeTextMaxSize")
        .property<&TextPreferredWidth>("preferredWidth")
        .property<&TextPreferredHeight>("preferredHeight")
        .property<&Text::lineCount>("lineCount")
        .property<&CharCount>("characterCount")
        .property<&Text::characterCountVisible>("characterCountVisible")
        .property<&FontSizeUsed>("fontSizeUsed")
        .property<&FontFamily>("fontFamily")
        .method<&TextLine>("GetLine")
        .method<&TextChar>("GetCharacter")
        .method<&LinkAt>("GetLinkAt")
        .enumeration("FontStyle", {{"Normal", 0}, {"Bold", 1}, {"Italic", 2}, {"BoldAndItalic", 3}})
        .enumeration("TextAnchor", {{"UpperLeft", 0}, {"UpperCenter", 1}, {"UpperRight", 2}, {"MiddleLeft", 3},
                                    {"MiddleCenter", 4}, {"MiddleRight", 5}, {"LowerLeft", 6}, {"LowerCenter", 7},
                                    {"LowerRight", 8}})
        .enumeration("HorizontalWrapMode", {{"Wrap", 0}, {"Overflow", 1}})
        .enumeration("VerticalWrapMode", {{"Truncate", 0}, {"Overflow", 1}});
  }

  ClassBuilder<FontFacade>("Engine.UI.FontLibrary")
      .staticMethod<&SetDefaultFont>("SetDefaultPath")
      .staticProperty<&DefaultFontSource>("defaultSource")
      .staticMethod<&RegisterFont>("Register")
      .staticMethod<&RegisterFontAsset>("RegisterAsset");

  {
    auto b = ClassBuilder<Selectable>("Engine.UI.Selectable");
    b.base<UiBehaviour>()
        .property<&Selectable::interactable, &Selectable::SetInteractable>("interactable")
        .field<&Selectable::transition>("transition")
        .field<&Selectable::targetGraphicPath>("targetGraphicPath")
        .property<&Selectable::targetGraphic, &Selectable::SetTargetGraphic>("targetGraphic")
        .property<&NormalColor, &SetNormalColor>("normalColor")
        .property<&HighlightedColor, &SetHighlightedColor>("highlightedColor")
        .property<&PressedColor, &SetPressedColor>("pressedColor")
        .property<&DisabledColor, &SetDisabledColor>("disabledColor")
        .property<&StateOf>("state")
        .method<&Selectable::IsInteractable>("IsInteractable")
        .method<&Selectable::Select>("Select")
        .enumeration("Transition", {{"None", 0}, {"ColorTint", 1}, {"SpriteSwap", 2}, {"Animation", 3}})
        .enumeration("State", {{"Normal", 0}, {"Highlighted", 1}, {"Pressed", 2}, {"Selected", 3}, {"Disabled", 4}});
    TemplateField<Selectable, &Selectable::colors>(b, "colors");
  }

  {
    auto b = ClassBuilder<Button>("Engine.UI.Button");
    b.base<Selectable>().property<&ButtonClick>("onClick").method<&Button::Press>("Press");
    TemplateField<Button, &Button::onClick>(b, "onClick");
  }

  {
    auto b = ClassBuilder<Toggle>("Engine.UI.Toggle");
    b.base<Selectable>()
        .property<&Toggle::isOn, &Toggle::SetIsOn>("isOn")
        .method<&Toggle::SetIsOnWithoutNotify>("SetIsOnWithoutNotify")
        .field<&Toggle::groupPath>("groupPath")
        .property<&ToggleGroupOf, &SetToggleGroup>("group")
        .property<&ToggleGraphic, &SetToggleGraphic>("graphic")
        .property<&ToggleChanged>("onValueChanged");
    TemplateField<Toggle, &Toggle::onValueChanged>(b, "onValueChanged");
  }
  ClassBuilder<ToggleGroup>("Engine.UI.ToggleGroup")
      .base<Behaviour>()
      .field<&ToggleGroup::allowSwitchOff>("allowSwitchOff")
      .method<&ToggleGroup::AnyTogglesOn>("AnyTogglesOn")
      .method<&ActiveToggles>("ActiveToggles")
      .method<&AllOff>("SetAllTogglesOff")
      .method<&ToggleGroup::RegisterToggle>("RegisterToggle")
      .method<&ToggleGroup::UnregisterToggle>("UnregisterToggle");

  {
    auto b = ClassBuilder<Slider>("Engine.UI.Slider");
    b.base<Selectable>()
        .field<&Slider::fillRectPath>("fillRectPath")
        .field<&Slider::handleRectPath>("handleRectPath")
        .property<&SliderFill, &SetSliderFill>("fillRect")
        .property<&SliderHandle, &SetSliderHandle>("handleRect")
        .property<&SliderDirection, &SetSliderDirection>("direction")
        .property<&Slider::minValue, &Slider::SetMinValue>("minValue")
        .property<&Slider::maxValue, &Slider::SetMaxValue>("maxValue")
        .property<&Slider::wholeNumbers, &Slider::SetWholeNumbers>("wholeNumbers")
        .property<&Slider::value, &Slider::SetValue>("value")
        .property<&Slider::normalizedValue, &Slider::SetNormalizedValue>("normalizedValue")
        .method<&Slider::SetValueWithoutNotify>("SetValueWithoutNotify")
        .property<&SliderChanged>("onValueChanged")
        .enumeration("Direction", {{"LeftToRight", 0}, {"RightToLeft", 1}, {"BottomToTop", 2}, {"TopToBottom", 3}});
    TemplateField<Slider, &Slider::onValueChanged>(b, "onValueChanged");
  }

  {
    auto b = ClassBuilder<ScrollRect>("Engine.UI.ScrollRect");
    b.base<UiBehaviour>()
        .field<&ScrollRect::contentPath>("contentPath")
        .field<&ScrollRect::viewportPath>("viewportPath")
        .property<&ScrollContent, &SetScrollContent>("content")
        .property<&ScrollViewport, &SetScrollViewport>("viewport")
        .field<&ScrollRect::horizontal>("horizontal")
        .field<&ScrollRect::vertical>("vertical")
        .field<&ScrollRect::movementType>("movementType")
        .field<&ScrollRect::elasticity>("elasticity")
        .field<&ScrollRect::inertia>("inertia")
        .field<&ScrollRect::decelerationRate>("decelerationRate")
        .field<&ScrollRect::scrollSensitivity>("scrollSensitivity")
        .field<&ScrollRect::velocity>("velocity")
        .property<&ScrollRect::normalizedPosition, static_cast<void (ScrollRect::*)(Vector2)>(&ScrollRect::SetNormalizedPosition)>(
            "normalizedPosition")
        .property<&ScrollRect::horizontalNormalizedPosition, &ScrollRect::SetHorizontalNormalizedPosition>(
            "horizontalNormalizedPosition")
        .property<&ScrollRect::verticalNormalizedPosition, &ScrollRect::SetVerticalNormalizedPosition>(
            "verticalNormalizedPosition")
        .property<&ScrollRect::dragging>("dragging")
        .method<&ScrollRect::StopMovement>("StopMovement")
        .property<&ScrollChanged>("onValueChanged")
        .enumeration("MovementType", {{"Unrestricted", 0}, {"Elastic", 1}, {"Clamped", 2}});
    TemplateField<ScrollRect, &ScrollRect::onValueChanged>(b, "onValueChanged");
  }

  {
    auto b = ClassBuilder<InputField>("Engine.UI.InputField");
    b.base<Selectable>()
        .property<&InputField::text, &InputField::SetText>("text")
        .method<&InputField::SetTextWithoutNotify>("SetTextWithoutNotify")
        .field<&InputField::characterLimit>("characterLimit")
        .field<&InputField::contentType>("contentType")
        .field<&InputField::lineType>("lineType")
        .field<&InputField::readOnly>("readOnly")
        .field<&InputField::asteriskChar>("asteriskChar")
        .field<&InputField::textComponentPath>("textComponentPath")
        .field<&InputField::placeholderPath>("placeholderPath")
        .property<&InputTextComponent, &SetInputTextComponent>("textComponent")
        .property<&InputField::isFocused>("isFocused")
        .property<&InputField::caretPosition, &InputField::SetCaretPosition>("caretPosition")
        .method<&InputField::ActivateInputField>("ActivateInputField")
        .method<&InputField::DeactivateInputField>("DeactivateInputField")
        .method<&InputField::AppendText>("AppendText")
        .property<&InputChanged>("onValueChanged")
        .property<&InputEndEdit>("onEndEdit")
        .property<&InputSubmit>("onSubmit")
        .enumeration("ContentType", {{"Standard", 0}, {"Autocorrected", 1}, {"IntegerNumber", 2}, {"DecimalNumber", 3},
                                     {"Alphanumeric", 4}, {"Name", 5}, {"EmailAddress", 6}, {"Password", 7}, {"Pin", 8}})
        .enumeration("LineType", {{"SingleLine", 0}, {"MultiLineSubmit", 1}, {"MultiLineNewline", 2}});
    TemplateField<InputField, &InputField::onValueChanged>(b, "onValueChanged");
    TemplateField<InputField, &InputField::onEndEdit>(b, "onEndEdit");
    TemplateField<InputField, &InputField::onSubmit>(b, "onSubmit");
  }

  {
    auto b = ClassBuilder<Dropdown>("Engine.UI.Dropdown");
    b.base<Selectable>()
        .property<&Dropdown::value, &Dropdown::SetValue>("value")
        .method<&Dropdown::SetValueWithoutNotify>("SetValueWithoutNotify")
        .field<&Dropdown::captionTextPath>("captionTextPath")
        .field<&Dropdown::templatePath>("templatePath")
        .property<&OptionCount>("optionCount")
        .method<&OptionText>("GetOptionText")
        .method<&Dropdown::AddOptions>("AddOptions")
        .method<&Dropdown::ClearOptions>("ClearOptions")
        .method<&Dropdown::RefreshShownValue>("RefreshShownValue")
        .method<&Dropdown::Show>("Show")
        .method<&Dropdown::Hide>("Hide")
        .method<&Dropdown::IsExpanded>("IsExpanded")
        .method<&DropdownItems>("GetItems")
        .property<&DropdownChanged>("onValueChanged");
    TemplateField<Dropdown, &Dropdown::options>(b, "options");
    TemplateField<Dropdown, &Dropdown::onValueChanged>(b, "onValueChanged");
  }

  {
    auto b = ClassBuilder<LayoutGroup>("Engine.UI.LayoutGroup");
    b.base<UiBehaviour>()
        .property<&PadLeft, &SetPadLeft>("paddingLeft")
        .property<&PadRight, &SetPadRight>("paddingRight")
        .property<&PadTop, &SetPadTop>("paddingTop")
        .property<&PadBottom, &SetPadBottom>("paddingBottom")
        .property<&DirtyGet<&LayoutGroup::childAlignment>, &DirtySet<&LayoutGroup::childAlignment>>("childAlignment")
        .property<&LayoutGroup::preferredWidth>("preferredWidth")
        .property<&LayoutGroup::preferredHeight>("preferredHeight")
        .method<&LayoutGroup::SetDirty>("SetDirty");
    TemplateField<LayoutGroup, &LayoutGroup::padding>(b, "padding");
  }
  using HV = HorizontalOrVerticalLayoutGroup;
  ClassBuilder<HV>("Engine.UI.HorizontalOrVerticalLayoutGroup")
      .base<LayoutGroup>()
      .property<&DirtyGet<&HV::spacing>, &DirtySet<&HV::spacing>>("spacing")
      .property<&DirtyGet<&HV::childForceExpandWidth>, &DirtySet<&HV::childForceExpandWidth>>("childForceExpandWidth")
      .property<&DirtyGet<&HV::childForceExpandHeight>, &DirtySet<&HV::childForceExpandHeight>>("childForceExpandHeight")
      .property<&DirtyGet<&HV::childControlWidth>, &DirtySet<&HV::childControlWidth>>("childControlWidth")
      .property<&DirtyGet<&HV::childControlHeight>, &DirtySet<&HV::childControlHeight>>("childControlHeight")
      .property<&DirtyGet<&HV::reverseArrangement>, &DirtySet<&HV::reverseArrangement>>("reverseArrangement");
  ClassBuilder<HorizontalLayoutGroup>("Engine.UI.HorizontalLayoutGroup").base<HV>();
  ClassBuilder<VerticalLayoutGroup>("Engine.UI.VerticalLayoutGroup").base<HV>();
  using G = GridLayoutGroup;
  ClassBuilder<G>("Engine.UI.GridLayoutGroup")
      .base<LayoutGroup>()
      .property<&DirtyGet<&G::cellSize>, &DirtySet<&G::cellSize>>("cellSize")
      .property<&DirtyGet<&G::spacing>, &DirtySet<&G::spacing>>("spacing")
      .property<&DirtyGet<&G::startCorner>, &DirtySet<&G::startCorner>>("startCorner")
      .property<&DirtyGet<&G::startAxis>, &DirtySet<&G::startAxis>>("startAxis")
      .property<&DirtyGet<&G::constraint>, &DirtySet<&G::constraint>>("constraint")
      .property<&DirtyGet<&G::constraintCount>, &DirtySet<&G::constraintCount>>("constraintCount")
      .enumeration("Corner", {{"UpperLeft", 0}, {"UpperRight", 1}, {"LowerLeft", 2}, {"LowerRight", 3}})
      .enumeration("Axis", {{"Horizontal", 0}, {"Vertical", 1}})
      .enumeration("Constraint", {{"Flexible", 0}, {"FixedColumnCount", 1}, {"FixedRowCount", 2}});
  using LE = LayoutElement;
  ClassBuilder<LE>("Engine.UI.LayoutElement")
      .base<UiBehaviour>()
      .property<&DirtyGet<&LE::ignoreLayoutFlag>, &DirtySet<&LE::ignoreLayoutFlag>>("ignoreLayout")
      .property<&DirtyGet<&LE::minWidthValue>, &DirtySet<&LE::minWidthValue>>("minWidth")
      .property<&DirtyGet<&LE::minHeightValue>, &DirtySet<&LE::minHeightValue>>("minHeight")
      .property<&DirtyGet<&LE::preferredWidthValue>, &DirtySet<&LE::preferredWidthValue>>("preferredWidth")
      .property<&DirtyGet<&LE::preferredHeightValue>, &DirtySet<&LE::preferredHeightValue>>("preferredHeight")
      .property<&DirtyGet<&LE::flexibleWidthValue>, &DirtySet<&LE::flexibleWidthValue>>("flexibleWidth")
      .property<&DirtyGet<&LE::flexibleHeightValue>, &DirtySet<&LE::flexibleHeightValue>>("flexibleHeight")
      .property<&DirtyGet<&LE::priority>, &DirtySet<&LE::priority>>("layoutPriority");
  using CSF = ContentSizeFitter;
  ClassBuilder<CSF>("Engine.UI.ContentSizeFitter")
      .base<UiBehaviour>()
      .property<&DirtyGet<&CSF::horizontalFit>, &DirtySet<&CSF::horizontalFit>>("horizontalFit")
      .property<&DirtyGet<&CSF::verticalFit>, &DirtySet<&CSF::verticalFit>>("verticalFit")
      .enumeration("FitMode", {{"Unconstrained", 0}, {"MinSize", 1}, {"PreferredSize", 2}});

  struct LayoutFacade {};
  ClassBuilder<LayoutFacade>("Engine.UI.LayoutRebuilder")
      .staticMethod<&ForceRebuild>("ForceRebuildLayoutImmediate")
      .staticMethod<&PreferredWidthOf>("GetPreferredWidth")
      .staticMethod<&PreferredHeightOf>("GetPreferredHeight");
}

}  // namespace engine
