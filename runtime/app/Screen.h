#pragma once

namespace rt {

/// Size of the drawable surface in pixels (a window, or the headless surface). Screen
/// coordinates have their origin at the bottom left, y up.
class Screen {
  public:
    static int width();
    static int height();
    static float dpi();
    /// Set by the display back end when the surface is made or resized.
    static void SetSize(int width, int height);
    static void SetDpi(float dpi);
};

}  // namespace rt
