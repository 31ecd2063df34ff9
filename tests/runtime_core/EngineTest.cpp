#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "runtime/app/Engine.h"
#include "runtime/app/RunLocal.h"
#include "runtime/audio/AudioSystem.h"
#include "runtime/physics/PhysicsWorld.h"
#include "runtime/render/Camera.h"
#include "runtime/render/DrawList.h"
#include "runtime/tween/TweenEngine.h"
#include "runtime/ui/PointerRouter.h"

namespace {

/// An engine with every system the facilities' accessors look for.
struct FullRun {
    FullRun() {
        tweens = &engine.AddSystem(std::make_unique<rt::TweenEngine>());
        physics = &engine.AddSystem(std::make_unique<rt::PhysicsWorld>(engine.scene()));
        audio = &engine.AddSystem(std::make_unique<rt::AudioSystem>(rt::AudioBackend::Silent));
        events = &engine.AddSystem(std::make_unique<rt::PointerRouter>());
        rt::SceneObject* cam = engine.scene().CreateObject("Main Camera");
        cam->SetTag("MainCamera");
        camera = cam->AddComponent<rt::Camera>();
    }
    rt::Engine engine;
    rt::TweenEngine* tweens;
    rt::PhysicsWorld* physics;
    rt::AudioSystem* audio;
    rt::PointerRouter* events;
    rt::Camera* camera;
};

// Every accessor reaches `run`, or nothing when it is null.
void ExpectCurrent(FullRun* run) {
    EXPECT_EQ(rt::Engine::Current(), run ? &run->engine : nullptr);
    EXPECT_EQ(rt::Scene::Current(), run ? &run->engine.scene() : nullptr);
    EXPECT_EQ(rt::RoutineScheduler::Current(), run ? &run->engine.routines() : nullptr);
    EXPECT_EQ(rt::TweenEngine::Current(), run ? run->tweens : nullptr);
    EXPECT_EQ(rt::PhysicsWorld::Current(), run ? run->physics : nullptr);
    EXPECT_EQ(rt::AudioSystem::Current(), run ? run->audio : nullptr);
    EXPECT_EQ(rt::PointerRouter::current(), run ? run->events : nullptr);
    EXPECT_EQ(rt::Camera::main(), run ? run->camera : nullptr);
    EXPECT_EQ(&rt::DrawList::Main(), run ? &run->engine.drawList() : &rt::DrawList::Main());
}

TEST(EngineTest, AccessorsFollowTheNewestLiveEngineWhicheverGoesFirst) {
    for (bool creationOrder : {true, false}) {
        SCOPED_TRACE(creationOrder ? "dying in creation order" : "dying newest first");
        ExpectCurrent(nullptr);
        auto first = std::make_unique<FullRun>();
        auto second = std::make_unique<FullRun>();
        ExpectCurrent(second.get());
        if (creationOrder) {
            // Ending the older run must not clear what already points at the newer one.
            first.reset();
            ExpectCurrent(second.get());
            second.reset();
        } else {
            // Ending the newest run must bring the older one back, not leave nothing current.
            second.reset();
            ExpectCurrent(first.get());
            first.reset();
        }
        ExpectCurrent(nullptr);
    }
}

TEST(EngineTest, AnEngineRunningAFrameIsCurrentEvenWhenANewerOneLives) {
    struct Probe : rt::Component {
        std::optional<rt::Scene*> scene;
        std::int64_t frame = -1;
        void OnFrame() override {
            scene = rt::Scene::Current();
            frame = rt::Time::frameNumber();
        }
    };
    FullRun older;
    auto* probe = older.engine.scene().CreateObject("P")->AddComponent<Probe>();
    FullRun newer;
    newer.engine.RunFrames(5);
    older.engine.Frame();
    EXPECT_EQ(probe->scene, &older.engine.scene());
    EXPECT_EQ(probe->frame, 1) << "its own frame count";
    ExpectCurrent(&newer);
}

TEST(EngineTest, NothingOfARunCarriesOverIntoTheNext) {
    {
        rt::Engine run;
        run.Frame();
        rt::Input::PointerDown({10, 20});
        rt::Input::KeyDown(rt::KeyCode::S);
        rt::Screen::SetSize(100, 200);
        rt::Time::SetScale(0.5f);
        rt::Time::SetFixedStep(0.01f);
    }
    rt::Engine next;
    EXPECT_FALSE(rt::Input::GetMouseButton());
    EXPECT_FALSE(rt::Input::GetKey(rt::KeyCode::S));
    EXPECT_EQ(rt::Screen::width(), 540);
    EXPECT_EQ(rt::Time::frameNumber(), 0);
    EXPECT_FLOAT_EQ(rt::Time::scale(), 1);
    EXPECT_FLOAT_EQ(rt::Time::fixedStep(), 0.02f);
}

TEST(EngineTest, ARunLocalValueStartsAgainInEachRun) {
    // Static, so the one object lives through both engines. What starts again is the value: 8
    // belongs to the first run, and the second reads the initial 7.
    static rt::RunLocal<int> counter{7};
    {
        rt::Engine run;
        EXPECT_EQ(*counter, 7);
        counter = 8;
        EXPECT_EQ(*counter, 8);
    }
    rt::Engine next;
    EXPECT_EQ(*counter, 7);
}

TEST(EngineTest, ADrawableOutlivingItsRunIsLetGo) {
    struct Quad : rt::Drawable {
        int DrawLayerID() const override { return 0; }
        int DrawOrder() const override { return 0; }
        void Draw(const rt::DrawContext&) override {}
    };
    // Declared outside the block so that it is destroyed after the engine whose list it joined.
    Quad quad;
    {
        rt::Engine run;
        rt::DrawList::Main().Add(quad, rt::DrawPass::Overlay);
        EXPECT_TRUE(run.drawList().Contains(quad));
    }
    // Must be harmless after the list has been destroyed, so the drawable cannot still be holding
    // on to it.
    quad.Unregister();  // the list is gone; nothing to reach
    rt::Engine next;
    EXPECT_EQ(next.drawList().size(), 0u);
}

}  // namespace
