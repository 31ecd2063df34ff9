#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ostream>

#include "WindowsTestSupport.h"
#include "runtime/render/SoftwareDisplay.h"
#include "ui_framework/ExampleTopWindow.h"
#include "ui_framework/ExampleWindow.h"

namespace windows_test {

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << "(" << c.r << "," << c.g << "," << c.b << ")";
}

// Pixel at screen point (x, y), y up.
Rgb At(SDL_Surface* s, int x, int y) {
    const auto* p = static_cast<const std::uint8_t*>(s->pixels) + (s->h - 1 - y) * s->pitch + x * 4;
    return {p[0], p[1], p[2]};
}

struct RedWindow : WindowBase {};
struct GreenWindow : WindowBase {};
struct BlueWindow : WindowBase {};

using WindowDrawTest = WindowsTest;

// Blue (higher priority) opens first, then red and green on one lower priority. A tenth of the
// reference resolution, so a canvas unit is a tenth of a pixel and x = 540 is the centre.
TEST_F(WindowDrawTest, TheScreenShowsPriorityFirstThenOpenOrder) {
    auto& display = engine.AddSystem(std::make_unique<rt::SoftwareDisplay>(108, 192));
    camera->SetHalfHeight(9.6f);
    camera->SetBackgroundColor({0, 0, 0, 1});
    WriteView("BlueWindow", {.priority = "UILayer40", .panelColor = "#0000FFFF", .x = -200});
    WriteView("RedWindow",
              {.priority = "UILayer10", .panelColor = "#FF0000FF", .w = 800, .h = 800});
    WriteView("GreenWindow", {.priority = "UILayer10", .panelColor = "#00FF00FF", .x = 200});
    Open<BlueWindow>();
    Open<RedWindow>();
    Open<GreenWindow>();
    Frames(1);

    SDL_Surface* s = display.surface();
    EXPECT_EQ(At(s, 34, 96), (Rgb{0, 0, 255})) << "blue over red though opened before it";
    EXPECT_EQ(At(s, 74, 96), (Rgb{0, 255, 0})) << "green over red, opened after it";
    EXPECT_EQ(At(s, 54, 130), (Rgb{255, 0, 0})) << "red where only red lies";
    EXPECT_EQ(At(s, 4, 4), (Rgb{0, 0, 0})) << "the board shows around the windows";

    // Reopening red does not lift it over green.
    Open<RedWindow>();
    Frames(1);
    EXPECT_EQ(At(s, 74, 96), (Rgb{0, 255, 0}));
}

// The two example windows as the layering play script shows them: the top one's mask dims the
// board and the example window, and its own panel shows undimmed.
TEST_F(WindowDrawTest, TheTopExampleDimsEverythingBelowItsOwnPanel) {
    auto& display = engine.AddSystem(std::make_unique<rt::SoftwareDisplay>(540, 960));
    camera->SetBackgroundColor({0.2f, 0.4f, 0.6f, 1});
    Open<vexa::uiframework::ExampleWindow>();
    Open<vexa::uiframework::ExampleTopWindow>();
    Frames(30);  // past the open animations
    if (const char* keep = std::getenv("BRIMO_WINDOWS_SCREENSHOT")) display.SaveScreenshot(keep);

    SDL_Surface* s = display.surface();
    auto near = [](Rgb have, Rgb want) {
        return std::abs(have.r - want.r) <= 2 && std::abs(have.g - want.g) <= 2 &&
               std::abs(have.b - want.b) <= 2;
    };
    // Mask opacity 0.6: what lies below keeps 40 % of its colour.
    EXPECT_PRED2(near, At(s, 5, 5), (Rgb{20, 41, 61})) << "the board, dimmed";
    EXPECT_PRED2(near, At(s, 70, 480), (Rgb{102, 98, 90})) << "the example panel, dimmed";
    EXPECT_PRED2(near, At(s, 150, 330), (Rgb{53, 184, 90})) << "the top panel, not dimmed";
}

}  // namespace windows_test
