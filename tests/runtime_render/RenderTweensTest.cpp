/*
 * Runs sprite fades and colour changes on a clock of 0.1 s per frame and checks the values on the
 * way, at the end and after the sprite is destroyed.
 */
#include <gtest/gtest.h>

#include "runtime/app/Engine.h"
#include "runtime/render/RenderTweens.h"
#include "runtime/render/SpriteRenderer.h"
#include "runtime/tween/Ease.h"
#include "runtime/tween/TweenEngine.h"

namespace {

class RenderTweensTest : public ::testing::Test {
  protected:
    rt::Engine engine{std::make_unique<rt::SimulatedClock>(0.1)};
    rt::TweenEngine& tweens = engine.AddSystem(std::make_unique<rt::TweenEngine>());
    rt::Scene& scene = engine.scene();
};

TEST_F(RenderTweensTest, FadeMovesOnlyAlphaAndColorMovesAll) {
    auto* sr = scene.CreateObject("S")->AddComponent<rt::SpriteRenderer>();
    sr->SetColor({1, 0.5f, 0, 1});
    rt::FadeTo(*sr, 0.0f, 0.4f).Ease(rt::Ease::Linear);
    engine.RunFrames(2);
    // Two frames are 0.2 s of the 0.4 s fade, so linear easing is exactly halfway.
    EXPECT_NEAR(sr->color().a, 0.5f, 0.01f);
    EXPECT_EQ(sr->color().g, 0.5f);
    // Runs to 0.5 s, past the end: the value must stop at the target and not overshoot.
    engine.RunFrames(3);
    EXPECT_FLOAT_EQ(sr->color().a, 0.0f);

    rt::ColorTo(*sr, {0, 0, 1, 1}, 0.2f);
    engine.RunFrames(3);
    EXPECT_EQ(sr->color(), (rt::Color{0, 0, 1, 1}));
}

TEST_F(RenderTweensTest, FadeDiesWithItsSprite) {
    auto* obj = scene.CreateObject("S");
    auto* sr = obj->AddComponent<rt::SpriteRenderer>();
    rt::FadeTo(*sr, 0.0f, 1.0f);
    engine.Frame();
    // Shows the tween was running, so the later zero means something.
    EXPECT_EQ(tweens.ActiveCount(), 1u);
    scene.Destroy(obj);
    engine.RunFrames(3);  // would touch freed memory if the tween outlived its target
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

}  // namespace
