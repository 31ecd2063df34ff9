/*
 * Steps an engine on a simulated clock and checks how many particles live, where they are and when
 * playing ends. The fixture makes a scene with a camera; a test adds the component, sets it up and
 * runs frames, since particles leave and age in engine steps. Stopping with a clear and
 * deactivating take effect at once, without a frame.
 */
#include <gtest/gtest.h>

#include "RecordingRenderer.h"
#include "runtime/app/Engine.h"
#include "runtime/core/Template.h"
#include "runtime/render/Camera.h"
#include "runtime/render/DrawList.h"
#include "runtime/render/ParticleSystem.h"
#include "runtime/render/RenderComponents.h"

namespace {

class ParticleSystemTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto* cam = scene.CreateObject("Main Camera");
        cam->transform().SetPosition({0, 0, -10});
        cam->AddComponent<rt::Camera>();
    }
    // A frame advances 0.1 s, so counts of frames read as tenths of a second. The engine must stay
    // declared before the reference into it.
    rt::Engine engine{std::make_unique<rt::SimulatedClock>(0.1)};
    rt::Scene& scene = engine.scene();
};

TEST_F(ParticleSystemTest, BurstEmitsFromWherePlacedThenDiesOut) {
    auto* obj = scene.CreateObject("Burst");
    auto* ps = obj->AddComponent<rt::ParticleSystem>();  // plays on enable, one burst of 10
    obj->transform().SetPosition({2, 3, 0});
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_EQ(ps->particleCount(), 0) << "the burst leaves on the first step";
    engine.Frame();
    ASSERT_EQ(ps->particleCount(), 10);
    for (const auto& p : ps->particles()) {
        const float d = (p.position - rt::Vec2{2, 3}).Length();
        EXPECT_GT(d, 0.1f) << "particles fly outwards";
        EXPECT_LT(d, 0.5f);
    }
    brimo::test::RecordingRenderer r;
    rt::DrawList::Main().DrawFrame(r);
    EXPECT_EQ(r.calls.size(), 10u);

    // With the first frame this makes 1.3 s, past the last possible death at about 1.0 s.
    engine.RunFrames(12);  // lifetimes are at most 0.9 s, the cycle 1 s
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
}

TEST_F(ParticleSystemTest, LoopingRateEmissionAndStop) {
    auto* ps = scene.CreateObject("Fountain")->AddComponent<rt::ParticleSystem>();
    // Enabling has already started the default burst; this clears it so that the run begins afresh
    // at Play().
    ps->Stop(true);
    ps->looping = true;
    ps->burstCount = 0;
    ps->rateOverTime = 20;
    ps->duration = 0.5f;
    ps->lifetime = 10;
    ps->launchSpeed = 0;
    ps->gravityFactor = 1;
    ps->Play();
    engine.RunFrames(10);  // 1 s at 20 per second, across two cycles
    EXPECT_NEAR(ps->particleCount(), 20, 1);
    EXPECT_TRUE(ps->isEmitting());
    const float firstY = ps->particles().front().position.y;
    EXPECT_LT(firstY, -3.0f) << "gravity pulls them down (about 4.4 units after 0.95 s)";

    ps->Stop();
    const int before = ps->particleCount();
    // The particles are at most 1.5 s old by now, far from their 10 s lifetime, so none dies.
    engine.RunFrames(5);
    EXPECT_EQ(ps->particleCount(), before) << "stopped: no new particles, old ones live on";
    EXPECT_TRUE(ps->isPlaying());
    ps->Stop(true);
    EXPECT_FALSE(ps->isPlaying());
}

TEST_F(ParticleSystemTest, TemplateSettingsAndDeactivationClears) {
    rt::RegisterRenderComponents();
    auto tpl = rt::Template::Parse(R"({"name": "Fx", "components": [{"type": "ParticleSystem",
        "duration": 2, "looping": true, "burstCount": 5, "lifetime": [3, 4], "size": 0.5,
        "color": "#FF000080", "layer": "ParticleFx", "order": 7, "seed": 9}]})",
                                   "Fx");
    ASSERT_TRUE(tpl);
    rt::SceneObject* fx = scene.Clone(*tpl);
    auto* ps = fx->GetComponent<rt::ParticleSystem>();
    ASSERT_NE(ps, nullptr);
    EXPECT_FLOAT_EQ(ps->duration, 2);
    EXPECT_TRUE(ps->looping);
    EXPECT_FLOAT_EQ(ps->lifetime.min, 3);
    EXPECT_FLOAT_EQ(ps->lifetime.max, 4);
    EXPECT_FLOAT_EQ(ps->size.max, 0.5f);
    // Hex 80 is 128 / 255 = 0.502, hence the tolerance.
    EXPECT_NEAR(ps->color.a, 0.5f, 0.01f);
    EXPECT_EQ(ps->order, 7);
    engine.Frame();
    EXPECT_EQ(ps->particleCount(), 5);

    fx->SetActive(false);
    EXPECT_EQ(ps->particleCount(), 0);
    fx->SetActive(true);
    engine.Frame();
    EXPECT_EQ(ps->particleCount(), 5) << "re-enabled: plays again on enable";
}

}  // namespace
