#pragma once

#include <functional>
#include <string>

#include "runtime/core/Ref.h"
#include "runtime/render/Rect.h"
#include "runtime/ui/Selectable.h"
#include "runtime/ui/UIEvent.h"

namespace rt {

class Graphic;
class Image;
class Text;

/// A one-line text box. A click focuses it (and starts the platform's text input, so an
/// IME can compose); a press anywhere else, Return or Escape ends editing. Typed text comes
/// from Input::inputString() as UTF-8, the IME's composition is shown after the text while
/// it lasts, and Backspace removes one code point. maxLength counts code points.
///
/// Template properties: those of Selectable, plus "label" and "placeholder" (node
/// paths), "text", "maxLength" (0 = none), "contentType" ("Standard" | "IntegerNumber" |
/// "DecimalNumber" | "Alphanumeric" | "Password" | "Pin" | "Phone").
class InputField : public Selectable {
  public:
    enum class ContentType {
        Standard,
        IntegerNumber,
        DecimalNumber,
        Alphanumeric,
        Password,
        Pin,
        Phone
    };

    /// Told when editing starts (true, with the field's screen rect for the IME's candidate
    /// window) and ends (false). Without a hook the display back end's text input is used
    /// (Display::StartTextInput / StopTextInput); a host or a test may replace it.
    using TextInputHook = std::function<void(bool active, const Rect& screenRect)>;
    static void SetTextInputHook(TextInputHook hook);

    /// The value after every change, typed or set.
    UIEvent<const std::string&> onValueChanged;
    /// The value when editing ends.
    UIEvent<const std::string&> onEndEdit;

    const std::string& text() const { return text_; }
    /// Cut to maxLength; runs onValueChanged when the text changes.
    void SetText(std::string text);
    int maxLength() const { return maxLength_; }
    void SetMaxLength(int limit);
    ContentType contentType() const { return contentType_; }
    void SetContentType(ContentType t) { contentType_ = t; }
    Text* label() const { return label_.get(); }
    void SetLabel(Text* t);
    Graphic* placeholder() const { return placeholder_.get(); }
    void SetPlaceholder(Graphic* g) { placeholder_ = g; }
    /// Blinks of the caret per second (0: always on).
    float caretBlinks() const { return caretBlinks_; }
    void SetCaretBlinks(float r) { caretBlinks_ = r; }

    bool isFocused() const { return focused_; }
    void Focus();
    void Unfocus();

    void OnPointerClick(const PointerEventData& data) override;
    void OnSelect() override;
    void OnDeselect() override;

    void Deserialize(const TemplateProps& props) override;
    void OnCreate() override;
    void OnDisable() override;
    void OnFrame() override;
    void OnLateFrame() override;

  private:
    bool Accepts(char32_t cp, const std::string& current) const;
    void Insert(std::string_view typed);
    void UpdateDisplay();
    void UpdateCaret();

    std::string text_;
    std::string original_;  // restored by Escape
    int maxLength_ = 0;
    ContentType contentType_ = ContentType::Standard;
    Ref<Text> label_;
    Ref<Graphic> placeholder_;
    Ref<Image> caret_;
    float caretBlinks_ = 0.85f;
    float focusTime_ = 0;
    bool focused_ = false;
};

}  // namespace rt
