#pragma once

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
    Count
};

/// "S", "Return", "Escape", "1"…; None when unknown.
KeyCode KeyFromName(std::string_view name);

/// The primary pointer (mouse or first touch) and the keyboard, as of this frame. Screen
/// pixels, origin bottom left. Fed by the display back end or, headless, by a play script;
/// frame edges ("down this frame") reset when the next frame begins.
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
    static void BeginFrame();
    static void PointerDown(Vec2 screen);
    static void PointerMove(Vec2 screen);
    static void PointerUp(Vec2 screen);
    static void KeyDown(KeyCode key);
    static void KeyUp(KeyCode key);
    static void TextInput(std::string_view utf8);
    static void SetComposition(std::string_view utf8);
    static void Reset();
};

}  // namespace rt
