/*
 * Drives a text field with simulated taps, keys and typed text, and checks its text, label,
 * placeholder and focus. Each helper hands a closure to the input feed and runs one engine frame,
 * in which the field reacts. Listeners and the text input hook append to vectors that are compared
 * whole, so a missing, repeated or reordered notification fails too. A test has to tap the field
 * before typing, since unfocused input is dropped.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "runtime/ui/InputField.h"
#include "runtime/ui/PointerRouter.h"
#include "runtime/ui/Text.h"

namespace {

using brimo::test::InputFeed;
using brimo::test::UiTest;

class InputFieldTest : public UiTest {
  protected:
    InputFieldTest() {
        // The hook is static and captures this fixture, so the destructor has to clear it before
        // the fixture's members are gone.
        rt::InputField::SetTextInputHook([this](bool on, const rt::Rect& r) {
            hookCalls.push_back(on);
            // The area is stored on focus only and so still holds the last field's place after
            // focus is lost.
            if (on) imeArea = r;
        });
        engine.AddSystem(std::make_unique<rt::PointerRouter>());
        // The engine owns the feed; the fixture keeps a plain pointer for queueing input.
        feed = &engine.AddSystem(std::make_unique<InputFeed>());
        rt::Canvas* canvas = MakeCanvas("Canvas");
        rt::Image* box = MakeImage(canvas->object(), "NameInput", {0, 200}, {600, 100});
        field = box->object().AddComponent<rt::InputField>();
        label =
            MakeRect(box->object(), "Text", {0, 0}, {580, 90})->object().AddComponent<rt::Text>();
        // Switched on so that the first test can see it turned off for typed text.
        label->SetRichText(true);
        placeholder = MakeRect(box->object(), "Placeholder", {0, 0}, {580, 90})
                          ->object()
                          .AddComponent<rt::Text>();
        placeholder->SetText("请输入姓名");
        field->SetLabel(label);
        field->SetPlaceholder(placeholder);
        field->onValueChanged.AddListener([this](const std::string& v) { changes.push_back(v); });
        field->onEndEdit.AddListener([this](const std::string& v) { ends.push_back(v); });
        engine.Frame();
    }
    ~InputFieldTest() override { rt::InputField::SetTextInputHook(nullptr); }

    void Frame(std::function<void()> input) {
        feed->Next(std::move(input));
        engine.Frame();
    }
    // Press and release arrive in the same frame and must still count as a click.
    void Tap(rt::Vec2 p) {
        Frame([p] {
            rt::Input::PointerDown(p);
            rt::Input::PointerUp(p);
        });
    }
    void TapField() { Tap(Centre({0, 200})); }
    // The whole string goes in as one input event, which is why one call gives at most one entry
    // in changes.
    void Type(const std::string& utf8) {
        Frame([utf8] { rt::Input::TextInput(utf8); });
    }
    // The key is released in the same frame, so calls in a loop are separate presses.
    void Backspace() {
        Frame([] {
            rt::Input::KeyDown(rt::KeyCode::Backspace);
            rt::Input::KeyUp(rt::KeyCode::Backspace);
        });
    }

    InputFeed* feed;
    rt::InputField* field;
    rt::Text* label;
    rt::Text* placeholder;
    std::vector<bool> hookCalls;
    rt::Rect imeArea;
    std::vector<std::string> changes, ends;
};

TEST_F(InputFieldTest, FocusTypingBackspaceAndLeaving) {
    Type("ignored");  // not focused yet
    EXPECT_EQ(field->text(), "");
    EXPECT_TRUE(placeholder->enabled());

    TapField();
    EXPECT_TRUE(field->isFocused());
    EXPECT_EQ(hookCalls, std::vector<bool>{true});
    EXPECT_TRUE(imeArea.Contains(Centre({0, 200}))) << "the IME's window goes next to the field";
    EXPECT_FALSE(label->richText()) << "typed markup is text";

    Type("多少");
    Type("钱<b>");
    EXPECT_EQ(field->text(), "多少钱<b>");
    EXPECT_EQ(label->text(), "多少钱<b>");
    EXPECT_FALSE(placeholder->enabled());
    // Removes >, b, < and 钱 in turn. 钱 takes three bytes in UTF-8, so removing single bytes would
    // leave a broken character.
    for (int i = 0; i < 4; ++i) Backspace();
    EXPECT_EQ(field->text(), "多少") << "each backspace removes one code point";
    Backspace();
    EXPECT_EQ(field->text(), "多");

    // The IME's composition shows after the text; Backspace then belongs to the IME.
    Frame([] { rt::Input::SetComposition("qian"); });
    EXPECT_EQ(label->text(), "多qian");
    Backspace();
    EXPECT_EQ(field->text(), "多");
    // The committed text takes the place of the composition in the label instead of following it.
    Frame([] { rt::Input::TextInput("钱"); });
    EXPECT_EQ(label->text(), "多钱");

    Tap(Centre({0, -600}));  // anywhere else
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(hookCalls, (std::vector<bool>{true, false}));
    EXPECT_EQ(ends, std::vector<std::string>{"多钱"});
    // Two entries from typing, five from Backspace and one from the commit. The unfocused text,
    // the composition and the Backspace pressed during it add none.
    EXPECT_EQ(changes, (std::vector<std::string>{"多少", "多少钱<b>", "多少钱<b", "多少钱<",
                                                 "多少钱", "多少", "多", "多钱"}));
    Type("x");
    EXPECT_EQ(field->text(), "多钱");
}

TEST_F(InputFieldTest, MaxLengthCountsCodePoints) {
    field->SetMaxLength(4);
    TapField();
    // Five code points meet a limit of four, so the last is dropped. After the Backspace there is
    // room for one more, and the first of the two emoji goes in whole despite its four bytes.
    Type("多少钱ab");
    EXPECT_EQ(field->text(), "多少钱a");
    Backspace();
    Type("😀😀");
    EXPECT_EQ(field->text(), "多少钱😀");
    // The limit holds for text set by code as well, even while the field has focus.
    field->SetText("123456");
    EXPECT_EQ(field->text(), "1234");
    Frame([] { rt::Input::KeyDown(rt::KeyCode::Return); });
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ends, std::vector<std::string>{"1234"});
}

TEST_F(InputFieldTest, ContentTypesFilterAndMask) {
    struct Case {
        rt::InputField::ContentType type;
        const char* typed;
        const char* text;
        const char* shown;
    };
    using CT = rt::InputField::ContentType;
    // A minus counts only at the start and a decimal point only once, so -12a3- keeps -123 and
    // 1.5.2 keeps 1.52. Masks have one star per code point: 多ab is five bytes but shows three. The
    // text itself stays unmasked.
    const Case cases[] = {
        {CT::Standard, "a 多\t1", "a 多1", "a 多1"},
        {CT::IntegerNumber, "-12a3-", "-123", "-123"},
        {CT::DecimalNumber, "1.5.2", "1.52", "1.52"},
        {CT::Alphanumeric, "ab-多9", "ab9", "ab9"},
        {CT::Phone, "+86 138x", "+86 138", "+86 138"},
        {CT::Password, "多ab", "多ab", "***"},
        {CT::Pin, "12ab3", "123", "***"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The old text is cleared before the type changes, and the tap at the end of the loop
        // drops focus, so each case starts empty and unfocused.
        field->SetText("");
        field->SetContentType(c.type);
        TapField();
        Type(c.typed);
        EXPECT_EQ(field->text(), c.text);
        EXPECT_EQ(label->text(), c.shown);
        Tap(Centre({0, -600}));
    }
}

TEST_F(InputFieldTest, EscapeRestoresAndNotInteractableIgnoresClicks) {
    field->SetText("张三");
    TapField();
    Type("丰");
    // Escape goes back to the text the field had when it gained focus, not to an empty one.
    Frame([] { rt::Input::KeyDown(rt::KeyCode::Escape); });
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(field->text(), "张三");

    field->SetInteractable(false);
    TapField();
    EXPECT_FALSE(field->isFocused());
}

}  // namespace
