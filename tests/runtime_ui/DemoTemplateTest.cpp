#include <gtest/gtest.h>

#include <cstdlib>

#include "UiTestSupport.h"
#include "runtime/assets/Assets.h"
#include "runtime/core/TemplateFormat.h"
#include "runtime/log/Log.h"
#include "runtime/render/RenderComponents.h"
#include "runtime/render/SoftwareDisplay.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/InputField.h"
#include "runtime/ui/PointerRouter.h"
#include "runtime/ui/Slider.h"
#include "runtime/ui/Text.h"
#include "tests/support/TempDir.h"

namespace {

using brimo::test::UiTest;

// The demo the desktop program shows: every control type from one template, drawn.
TEST_F(UiTest, DemoTemplateBuildsDrawsAndClicks) {
    rt::RegisterRenderComponents();
    // The program adds its own click counter to the demo; the runtime only needs its name and
    // keys.
    struct ClickCounter : rt::Component {};
    static constexpr rt::TemplateKey kKeys[] = {{"button", rt::key::Node, "", ""},
                                                {"label", rt::key::Node, "", ""}};
    rt::RegisterTemplateType<ClickCounter>("ClickCounter", "", {kKeys});
    auto& display = engine.AddSystem(std::make_unique<rt::SoftwareDisplay>(540, 960));
    auto& events = engine.AddSystem(std::make_unique<rt::PointerRouter>());
    rt::Log::ResetCounters();

    auto tpl = rt::Assets::LoadTemplate("Demo/MediaTest");
    ASSERT_NE(tpl, nullptr) << "assets at " << rt::Assets::Root();
    scene().Clone(*tpl);
    engine.RunFrames(2);
    EXPECT_EQ(rt::Log::ErrorCount(), 0);

    rt::SceneObject* ok = rt::PointerRouter::FindControlByPath("Canvas/Window/OkButton");
    ASSERT_NE(ok, nullptr);
    int clicks = 0;
    ok->GetComponent<rt::Button>()->onClick.AddListener([&] { ++clicks; });
    EXPECT_TRUE(events.Click(*ok));
    EXPECT_EQ(clicks, 1);
    // The toast sits 360 units above the bottom (screen y 180 at half scale) and lets rays through.
    EXPECT_FALSE(events.IsPointerOverControl({270, 180}));

    auto* input = rt::PointerRouter::FindControlByPath("Canvas/Window/NameInput")
                      ->GetComponent<rt::InputField>();
    ASSERT_NE(input, nullptr);
    EXPECT_TRUE(events.Click(input->object()));
    EXPECT_TRUE(input->isFocused());
    auto* slider =
        rt::PointerRouter::FindControlByPath("Canvas/Window/Volume")->GetComponent<rt::Slider>();
    ASSERT_NE(slider, nullptr);
    EXPECT_FLOAT_EQ(slider->value(), 0.65f);

    // The label draws where its rect is; the screenshot is kept for a look when asked.
    engine.Frame();
    brimo::test::TempDir dir;
    const char* keep = std::getenv("BRIMO_UI_SCREENSHOT");
    EXPECT_TRUE(display.SaveScreenshot(keep ? std::filesystem::path(keep) : dir / "demo.png"));
    EXPECT_EQ(rt::Log::ErrorCount(), 0);
}

}  // namespace
