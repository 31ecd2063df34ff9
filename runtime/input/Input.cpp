/*
 * Keeps the pointer and keyboard state that feeding calls write and queries read, both through
 * state(). Held flags last until release, while edge flags and typed text last until BeginFrame,
 * which must run before a new frame's input is fed or it would erase it.
 */
#include "runtime/input/Input.h"

#include <utility>

#include "runtime/app/Engine.h"

namespace rt {
namespace {

std::size_t Index(KeyCode k) {
    return static_cast<std::size_t>(k);
}

}  // namespace

KeyCode KeyFromName(std::string_view name) {
    if (name.size() == 1) {
        char c = name[0];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        // Relies on A to Z, and likewise the digits, being consecutive in the enum: 'c' becomes
        // 'C', which is A + 2.
        if (c >= 'A' && c <= 'Z') return static_cast<KeyCode>(Index(KeyCode::A) + (c - 'A'));
        if (c >= '0' && c <= '9') return static_cast<KeyCode>(Index(KeyCode::Alpha0) + (c - '0'));
    }
    static constexpr std::pair<std::string_view, KeyCode> named[] = {
        {"Space", KeyCode::Space},         {"Return", KeyCode::Return},
        {"Enter", KeyCode::Return},        {"Escape", KeyCode::Escape},
        {"Backspace", KeyCode::Backspace}, {"Tab", KeyCode::Tab},
        {"Delete", KeyCode::Delete},       {"Left", KeyCode::LeftArrow},
        {"Right", KeyCode::RightArrow},    {"Up", KeyCode::UpArrow},
        {"Down", KeyCode::DownArrow},      {"F12", KeyCode::F12},
    };
    // Unlike single letters, these names match case exactly: "space" gives None.
    for (auto& [n, k] : named)
        if (n == name) return k;
    return KeyCode::None;
}

Vec2 Input::mousePosition() {
    return state().position;
}
bool Input::GetMouseButtonDown(int b) {
    const State& s = state();
    // Only button 0 is tracked; other buttons read as false.
    return b == 0 && s.down;
}
bool Input::GetMouseButton(int b) {
    const State& s = state();
    return b == 0 && s.held;
}
bool Input::GetMouseButtonUp(int b) {
    const State& s = state();
    return b == 0 && s.up;
}
bool Input::GetKeyDown(KeyCode k) {
    const State& s = state();
    // The range check comes before the lookup, keeping the index inside the array.
    return k != KeyCode::None && k < KeyCode::Count && s.keysDown[Index(k)];
}
bool Input::GetKey(KeyCode k) {
    const State& s = state();
    return k != KeyCode::None && k < KeyCode::Count && s.keys[Index(k)];
}
const std::string& Input::inputString() {
    return state().text;
}
const std::string& Input::compositionString() {
    return state().composition;
}

Input::State& Input::state() {
    if (Engine* e = Engine::Current()) return e->input();
    thread_local State none;
    // Wiped on every call, so input fed without an engine never reaches a later query.
    none = State{};
    return none;
}

void Input::State::BeginFrame() {
    // Position, held state and composition carry over into the next frame.
    down = up = false;
    keysDown.fill(false);
    text.clear();
}

void Input::PointerDown(Vec2 p) {
    State& s = state();
    s.position = p;
    // A repeated press while held makes no second edge.
    if (!s.held) s.down = true;
    s.held = true;
}

void Input::PointerMove(Vec2 p) {
    State& s = state();
    s.position = p;
}

void Input::PointerUp(Vec2 p) {
    State& s = state();
    s.position = p;
    // A release without a press makes no edge.
    if (s.held) s.up = true;
    s.held = false;
}

void Input::KeyDown(KeyCode k) {
    State& s = state();
    if (k == KeyCode::None || k >= KeyCode::Count) return;
    // Key repeat arrives as further presses; only the first sets the edge.
    if (!s.keys[Index(k)]) s.keysDown[Index(k)] = true;
    s.keys[Index(k)] = true;
}

void Input::KeyUp(KeyCode k) {
    State& s = state();
    if (k == KeyCode::None || k >= KeyCode::Count) return;
    // The down edge stays, so a tap within one frame is still seen by GetKeyDown.
    s.keys[Index(k)] = false;
}

void Input::TextInput(std::string_view utf8) {
    State& s = state();
    // Appends, since several commits can arrive in one frame; a commit also ends the pending
    // composition.
    s.text += utf8;
    s.composition.clear();
}

void Input::SetComposition(std::string_view utf8) {
    State& s = state();
    s.composition = utf8;
}

void Input::Reset() {
    state() = State{};
}

}  // namespace rt
