/*
 * Reads and writes the current engine's screen record through state(), so each run keeps its own
 * values.
 */
#include "runtime/app/Screen.h"

#include "runtime/app/Engine.h"

namespace rt {

Screen::State& Screen::state() {
    if (Engine* e = Engine::Current()) return e->screen();
    thread_local State none;
    // Reset on each call, so a write made outside a run never reaches the next read.
    none = State{};
    return none;
}

int Screen::width() {
    return state().width;
}
int Screen::height() {
    return state().height;
}
float Screen::dpi() {
    return state().dpi;
}
void Screen::SetSize(int width, int height) {
    State& s = state();
    if (width > 0) s.width = width;
    if (height > 0) s.height = height;
}
void Screen::SetDpi(float dpi) {
    if (dpi > 0) state().dpi = dpi;
}

}  // namespace rt
