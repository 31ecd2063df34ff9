/*
 * Runs the fade, colour, anchor and size tweens together on controls of one canvas under the
 * simulated 60 Hz clock, and checks values part way, at the end and after a tweened control is
 * gone.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "runtime/tween/TweenEngine.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/UITweens.h"
#include "runtime/ui/UiGroup.h"

namespace {

using brimo::test::UiTest;

TEST_F(UiTest, TweensFadeMoveAndResizeControls) {
    engine.AddSystem(std::make_unique<rt::TweenEngine>());
    rt::Canvas* canvas = MakeCanvas("Canvas");
    rt::Image* image = MakeImage(canvas->object(), "Toast", {0, 0}, {900, 100});
    auto* label =
        MakeRect(image->object(), "Tips", {0, 0}, {900, 100})->object().AddComponent<rt::Text>();
    auto* group = canvas->object().AddComponent<rt::UiGroup>();
    auto& rect = *image->GetComponent<rt::UiRect>();

    image->SetAlpha(0);
    rt::FadeTo(*image, 0.8f, 0.3f).Ease(rt::Ease::Linear);
    rt::FadeTo(*label, 0.0f, 0.3f);
    // The fade above ends at 0.3 s; this tween starts at 0.5 s and ends at 0.8 s, so its alpha of
    // 1 is the one left after 60 frames.
    rt::ColorTo(*label, rt::Color{1, 0, 0, 1}, 0.3f).SetDelay(0.5f);
    rt::FadeTo(*group, 0.25f, 0.3f);
    rt::AnchorTo(rect, {0, 300}, 0.3f);
    rt::SizeTo(rect, {900, 200}, 0.3f);
    engine.RunFrames(10);  // 1/6 s: about half way on a linear ease
    // 0.167 s of 0.3 s gives 0.8 × 0.556 = 0.44, inside the tolerance; one more frame would give
    // 0.49 and fail.
    EXPECT_NEAR(image->alpha(), 0.4f, 0.05f);
    engine.RunFrames(50);
    EXPECT_FLOAT_EQ(image->alpha(), 0.8f);
    EXPECT_EQ(label->color(), (rt::Color{1, 0, 0, 1}));
    EXPECT_FLOAT_EQ(group->alpha(), 0.25f);
    EXPECT_EQ(rect.place(), (rt::Vec2{0, 300}));
    EXPECT_EQ(rect.size(), (rt::Vec2{900, 200}));

    // A tween whose control is destroyed stops silently.
    rt::AnchorXTo(rect, 500, 1.0f);
    // Leaves most of the one-second tween still to run when its image goes.
    engine.RunFrames(5);
    scene().Destroy(&image->object());
    engine.RunFrames(60);
    EXPECT_EQ(scene().FindRoot("Canvas")->children().size(), 0u);
}

}  // namespace
