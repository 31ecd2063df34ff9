#pragma once

#include <array>
#include <string>
#include <string_view>

#include "runtime/core/Math.h"

namespace rt {

/// Keys the game and its tools use; the display back end maps platform keys onto these.
enum class KeyCode {
    None,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    Space,
    Return,
    Escape,
    Backspace,
    Tab,
    Delete,
    LeftArrow,
    RightArrow,
    UpArrow,
    DownArrow,
    F12,
    Count
};

/// "S", "Return", "Escape", "1"…; None when unknown.
KeyCode KeyFromName(std::string_view name);

/// The primary pointer (mouse or first touch) and the keyboard of the current run, as of this
/// frame. Screen pixels, origin bottom left. Fed by the display back end or, headless, by a
/// play script; frame edges ("down this frame") reset when the next frame begins. Outside a
/// run nothing is held and feeding is dropped.
class Input {
  public:
    static Vec2 mousePosition();
    static bool GetMouseButtonDown(int button = 0);
    static bool GetMouseButton(int button = 0);
    static bool GetMouseButtonUp(int button = 0);
    static bool GetKeyDown(KeyCode key);
    static bool GetKey(KeyCode key);
    /// UTF-8 text typed this frame (committed by the IME), and the text being composed.
    static const std::string& inputString();
    static const std::string& compositionString();
    static bool backspacePressed() { return GetKeyDown(KeyCode::Backspace); }

    // Feeding side.
    static void PointerDown(Vec2 screen);
    static void PointerMove(Vec2 screen);
    static void PointerUp(Vec2 screen);
    static void KeyDown(KeyCode key);
    static void KeyUp(KeyCode key);
    static void TextInput(std::string_view utf8);
    static void SetComposition(std::string_view utf8);
    /// Forgets everything held, as at the start of a run.
    static void Reset();

    /// What one run holds.
    struct State {
        Vec2 position{};
        bool held = false, down = false, up = false;
        std::array<bool, static_cast<std::size_t>(KeyCode::Count)> keys{}, keysDown{};
        std::string text, composition;

        /// Clears the frame edges and the typed text.
        void BeginFrame();
    };
    static State& state();
};

}  // namespace rt
