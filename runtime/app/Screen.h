#pragma once

namespace rt {

/// Size of the drawable surface in pixels (a window, or the headless surface) of the current
/// run. Screen coordinates have their origin at the bottom left, y up. Outside a run the
/// defaults are read and changes are dropped.
class Screen {
  public:
    static int width();
    static int height();
    static float dpi();
    /// Set by the display back end when the surface is made or resized.
    static void SetSize(int width, int height);
    static void SetDpi(float dpi);

    /// What one run keeps; portrait phone proportions until a back end says otherwise.
    struct State {
        int width = 540, height = 960;
        float dpi = 160;
    };
    static State& state();
};

}  // namespace rt
