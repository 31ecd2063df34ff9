/*
 * Edits a line of UTF-8 text from each frame's keyboard input while the field has focus. OnFrame
 * builds a changed copy of the text and hands it to SetText, which cuts it to the limit, refreshes
 * the label and raises onValueChanged. Focus and Unfocus keep three things in step: the field's
 * own flag, the router's selection and the platform's text input. The caret is a child object of
 * the label, made on first need and updated in OnLateFrame.
 */
#include "runtime/ui/InputField.h"

#include <algorithm>
#include <cmath>

#include "runtime/core/Scene.h"
#include "runtime/core/Template.h"
#include "runtime/input/Input.h"
#include "runtime/render/Display.h"
#include "runtime/time/Time.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/PointerRouter.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/UiRect.h"
#include "runtime/ui/Utf8.h"

namespace rt {
namespace {

// One hook shared by all fields; as a function-local static it is built on first use, so it can be
// set during static initialisation.
InputField::TextInputHook& Hook() {
    static InputField::TextInputHook hook;
    return hook;
}

void TellTextInput(bool active, const Rect& area) {
    if (Hook())
        Hook()(active, area);
    else if (active)
        Display::StartTextInput(area);
    else
        Display::StopTextInput();
}

bool IsDigit(char32_t c) {
    return c >= U'0' && c <= U'9';
}

}  // namespace

void InputField::SetTextInputHook(TextInputHook hook) {
    Hook() = std::move(hook);
}

void InputField::SetText(std::string text) {
    if (maxLength_ > 0)
        text = std::string(utf8::Prefix(text, static_cast<std::size_t>(maxLength_)));
    // Compared after the cut: with a limit of 3 and the text "abc", setting "abcd" raises no
    // event. This also ends the recursion when a listener sets the same value again.
    if (text == text_) return;
    text_ = std::move(text);
    UpdateDisplay();
    onValueChanged.Invoke(text_);
}

void InputField::SetMaxLength(int limit) {
    maxLength_ = limit > 0 ? limit : 0;
    if (maxLength_ > 0) SetText(text_);
}

void InputField::SetLabel(Text* t) {
    label_ = t;
    if (t) t->SetRichText(false);  // typed '<' is text, not markup
    UpdateDisplay();
}

// Judges one typed character against the text before it, which is why '-' needs an empty `cur`.
// SetText does not run this test.
bool InputField::Accepts(char32_t cp, const std::string& cur) const {
    if (cp < 0x20 || cp == 0x7F) return false;
    switch (contentType_) {
        case ContentType::Standard:
        case ContentType::Password:
            return true;
        case ContentType::Pin:
            return IsDigit(cp);
        case ContentType::IntegerNumber:
            return IsDigit(cp) || (cp == U'-' && cur.empty());
        case ContentType::DecimalNumber:
            return IsDigit(cp) || (cp == U'-' && cur.empty()) ||
                   (cp == U'.' && cur.find('.') == std::string::npos);
        case ContentType::Alphanumeric:
            return IsDigit(cp) || (cp >= U'a' && cp <= U'z') || (cp >= U'A' && cp <= U'Z');
        case ContentType::Phone:
            return IsDigit(cp) || cp == U'+' || cp == U'-' || cp == U' ' || cp == U'(' ||
                   cp == U')';
    }
    return false;
}

// Works on a copy, so a whole batch of characters raises onValueChanged at most once. With a limit
// of 5 and the text "abc", typing "defg" gives "abcde".
void InputField::Insert(std::string_view typed) {
    std::string next = text_;
    std::size_t count = utf8::Length(next);
    for (std::size_t pos = 0; pos < typed.size();) {
        const char32_t cp = utf8::Next(typed, pos);
        if (maxLength_ > 0 && count >= static_cast<std::size_t>(maxLength_)) break;
        // Next has already advanced `pos`, so skipping cannot loop forever, and a refused
        // character uses none of the limit. Testing against `next` makes "--5" typed into an empty
        // integer field come out as "-5".
        if (!Accepts(cp, next)) continue;
        utf8::Append(next, cp);
        ++count;
    }
    SetText(std::move(next));
}

void InputField::Focus() {
    if (focused_ || !IsInteractable()) return;
    // Set before SetSelected, which calls OnSelect and so Focus again; the flag ends that second
    // call.
    focused_ = true;
    original_ = text_;
    focusTime_ = Time::realPlayTime();
    // Selecting this field deselects the previous one, whose Unfocus stops text input. It must
    // therefore come before the start below, or the old field would switch off the new one's
    // input.
    if (PointerRouter* es = PointerRouter::current(); es && es->currentSelected() != this)
        es->SetSelected(this);
    Rect screen;
    if (auto* rt = GetComponent<UiRect>()) {
        const auto c = rt->WorldCorners();
        const Vec2 a = rt->WorldToScreen(c[0]), b = rt->WorldToScreen(c[2]);
        screen = Rect::MinMax(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
                              std::max(a.y, b.y));
    }
    TellTextInput(true, screen);
    UpdateDisplay();
}

void InputField::Unfocus() {
    if (!focused_) return;
    // Cleared first, so the OnDeselect that SetSelected triggers returns at once and onEndEdit
    // runs once.
    focused_ = false;
    TellTextInput(false, Rect{});
    // When another control has just been selected, the router already holds it, and this test
    // keeps that selection from being cleared.
    if (PointerRouter* es = PointerRouter::current(); es && es->currentSelected() == this)
        es->SetSelected(nullptr);
    UpdateDisplay();
    UpdateCaret();
    onEndEdit.Invoke(text_);
}

void InputField::OnPointerClick(const PointerEventData&) {
    Focus();
}
void InputField::OnSelect() {
    Focus();
}
void InputField::OnDeselect() {
    Unfocus();
}

void InputField::OnFrame() {
    if (!focused_) return;
    if (Input::GetKeyDown(KeyCode::Escape)) {
        // Restored before Unfocus, so onEndEdit receives the original text.
        SetText(original_);
        Unfocus();
        return;
    }
    if (!Input::inputString().empty()) Insert(Input::inputString());
    // While the IME composes, Backspace edits the composition, not the text.
    if (Input::backspacePressed() && Input::compositionString().empty() && !text_.empty()) {
        std::string next = text_;
        utf8::PopBack(next);
        SetText(std::move(next));
    }
    // Handled after the insertion, so characters typed in the same frame as Return are part of the
    // final value.
    if (Input::GetKeyDown(KeyCode::Return)) {
        Unfocus();
        return;
    }
    // The composition can change while text_ stays the same, and SetText would not refresh the
    // label then.
    UpdateDisplay();
}

void InputField::UpdateDisplay() {
    const std::string& composing = focused_ ? Input::compositionString() : std::string();
    if (Text* t = label_.get()) {
        std::string shown;
        // One star per code point, not per byte: "né" is three bytes but shows two stars.
        if (contentType_ == ContentType::Password || contentType_ == ContentType::Pin)
            shown.assign(utf8::Length(text_), '*');
        else
            shown = text_;
        t->SetText(shown + composing);
    }
    if (Graphic* p = placeholder_.get()) p->SetEnabled(text_.empty() && composing.empty());
}

void InputField::UpdateCaret() {
    Text* t = label_.get();
    if (!t) return;
    if (!caret_ && focused_) {
        SceneObject* obj = object().scene().CreateObject("Caret", &t->object());
        auto* rt = obj->AddComponent<UiRect>();
        rt->SetPivot({0, 0});
        caret_ = obj->AddComponent<Image>();
        // Keeps the caret out of the router's ray-casts.
        caret_->SetTakesHits(false);
    }
    Image* caret = caret_.get();
    if (!caret) return;
    // At 0.85 blinks per second the period is about 1.18 s, with the caret on for the first 0.59 s
    // after focusing. A period of 0 skips fmod, which would give NaN.
    const float period = caretBlinks_ > 0 ? 1.0f / caretBlinks_ : 0;
    const bool on = focused_ && (period == 0 || std::fmod(Time::realPlayTime() - focusTime_,
                                                          period) < period * 0.5f);
    caret->SetEnabled(on);
    if (!on) return;
    UiRect& text = t->uiRect();
    UiRect& rt = caret->uiRect();
    rt.SetAnchors(text.pivot(), text.pivot());  // the anchor point is the text's own origin
    // A sixteenth of the font size but at least 2: size 24 gives 2, size 48 gives 3.
    rt.SetSize({std::max(2.0f, static_cast<float>(t->fontSize()) / 16), t->caretHeight()});
    rt.SetPlace(t->caretPosition());
    Color c = t->color();
    caret->SetColor(c);
}

void InputField::Deserialize(const TemplateProps& p) {
    Selectable::Deserialize(p);
    label_ = p.Get<Text>("label");
    placeholder_ = p.Get<Graphic>("placeholder");
    // Written directly rather than through SetText, so loading raises no event; OnCreate refreshes
    // the label.
    text_ = p.String("text", text_);
    maxLength_ = std::max(0, p.Int("maxLength", maxLength_));
    static constexpr std::pair<std::string_view, ContentType> kTypes[] = {
        {"Standard", ContentType::Standard},
        {"IntegerNumber", ContentType::IntegerNumber},
        {"DecimalNumber", ContentType::DecimalNumber},
        {"Alphanumeric", ContentType::Alphanumeric},
        {"Password", ContentType::Password},
        {"Pin", ContentType::Pin},
        {"Phone", ContentType::Phone}};
    const std::string type = p.String("contentType", "Standard");
    // An unknown name matches nothing and leaves contentType_ as it was.
    for (auto [name, t] : kTypes)
        if (name == type) contentType_ = t;
    if (maxLength_ > 0)
        text_ = std::string(utf8::Prefix(text_, static_cast<std::size_t>(maxLength_)));
}

void InputField::OnCreate() {
    // Deserialize assigns label_ without SetLabel, so rich text is turned off here.
    if (Text* t = label_.get()) t->SetRichText(false);
    UpdateDisplay();
}

void InputField::OnDisable() {
    // A field disabled while being edited still stops text input and reports its value through
    // onEndEdit.
    Unfocus();
    Selectable::OnDisable();
}

void InputField::OnLateFrame() {
    Selectable::OnLateFrame();
    UpdateCaret();
}

}  // namespace rt
