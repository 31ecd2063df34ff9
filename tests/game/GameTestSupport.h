#pragma once

#include "tests/support/InputFeed.h"

#include <gtest/gtest.h>
#include "runtime/physics/CircleCollider.h"
#include "runtime/physics/Contact.h"
#include "runtime/physics/PhysicsMaterial.h"
#include "runtime/render/ParticleSystem.h"
#include "runtime/render/Sprite.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/UiRect.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/BallBase.h"
#include "game/BallManager.h"
#include "game/EffectManager.h"
#include "game/GameCtrl.h"
#include "game/GameScene.h"
#include "game/GameSeams.h"
#include "game/GlobalSetting.h"
#include "game/GroundManager.h"
#include "runtime/app/Engine.h"
#include "runtime/app/Screen.h"
#include "runtime/audio/AudioSystem.h"
#include "runtime/core/Random.h"
#include "runtime/input/Input.h"
#include "runtime/physics/PhysicsBody.h"
#include "runtime/physics/PhysicsWorld.h"
#include "runtime/render/Camera.h"
#include "runtime/storage/Prefs.h"
#include "runtime/time/Time.h"
#include "runtime/tween/TweenEngine.h"
#include "runtime/ui/PointerRouter.h"
#include "tests/support/TempDir.h"
#include "ui_framework/GameUIManager.h"

namespace game_test {

// The board the tests play on, in world units: a 1080 × 1920 screen seen by a camera of
// half-height 9.6 is 10.8 wide.
constexpr float kFloorY = -7.0f;
constexpr float kEndLineY = 5.2f;
constexpr float kDropY = 6.6f;
constexpr float kHalfWidth = 5.4f;

using brimo::test::InputFeed;

/// An engine on a simulated 60 Hz clock with tweens, physics and silent audio, the game's
/// components registered, a fresh settings store and a seeded generator.
class GameTest : public testing::Test {
  protected:
    GameTest() {
        rt::Prefs::Init(dir / "prefs.db");
        rt::Random::Seed(1234);
        rt::Screen::SetSize(1080, 1920);
        GameSeams::Reset();
        GameCtrl::MergeCount = 0;
        GlobalSetting::BallShootPos = {0, kDropY, 0};
        GlobalSetting::Ground_Bottom = kFloorY;
        GlobalSetting::Ground_Top = kEndLineY;
        RegisterGameComponents();
        input = &engine.AddSystem(std::make_unique<InputFeed>());
        engine.AddSystem(std::make_unique<rt::TweenEngine>());
        engine.AddSystem(std::make_unique<rt::PhysicsWorld>(engine.scene()));
        engine.AddSystem(std::make_unique<rt::AudioSystem>(rt::AudioBackend::Silent));
        engine.AddSystem(std::make_unique<rt::PointerRouter>());
    }
    ~GameTest() override {
        // Open windows are listed in a static table; a later test must not find them.
        if (auto* windows = scene().FindFirst<vexa::uiframework::GameUIManager>(true))
            windows->CloseAllUI();
        GameSeams::Reset();
    }

    rt::Scene& scene() { return engine.scene(); }

    /// Camera, effect, wall and ball managers, and a controller that does not open windows.
    void MakeBoard(bool walls = true) {
        rt::SceneObject* cam = scene().CreateObject("Main Camera");
        cam->SetTag("MainCamera");
        cam->transform().SetPosition({0, 0, -10});
        cam->AddComponent<rt::Camera>()->SetHalfHeight(9.6f);
        effects = scene().CreateObject("EffectManager")->AddComponent<EffectManager>();
        ground = scene().CreateObject("GroundManager")->AddComponent<GroundManager>();
        balls = scene().CreateObject("BallManager")->AddComponent<BallManager>();
        ctrl = scene().CreateObject("GameCtrl")->AddComponent<GameCtrl>();
        ctrl->SetEnabled(false);  // its Start would open the main window
        if (walls) ground->InitGround();
    }

    /// A ball of `level` resting on the board at `pos` (state End, simulated).
    BallBase* PlaceBall(int level, rt::Vec2 pos) {
        BallBase* b = balls->GetLevelBall(level);
        b->transform().SetPosition({pos, 0});
        b->SetStat(ShootState::End);
        balls->allLiveBall.emplace_back(b);
        return b;
    }

    void Seconds(float s) { engine.RunFrames(static_cast<int>(s * 60.0f + 0.5f)); }
    /// Runs frames until `done` holds (true) or `limit` seconds pass (false).
    bool RunUntil(const std::function<bool()>& done, float limit) {
        for (int i = 0; i < static_cast<int>(limit * 60); ++i) {
            if (done()) return true;
            engine.Frame();
        }
        return done();
    }

    /// Presses and releases the pointer at world x on the drop height in the next frame.
    void Drop(float x) {
        input->Next([x] {
            rt::Vec2 s = rt::Camera::main()->WorldToScreen({x, kDropY, 0}).xy();
            rt::Input::PointerDown(s);
            rt::Input::PointerUp(s);
        });
        engine.Frame();
    }

    int LiveBalls(int level = 0) const {
        int n = 0;
        for (auto& b : balls->allLiveBall)
            if (b && (level == 0 || b->Level() == level)) ++n;
        return n;
    }

    brimo::test::TempDir dir;
    rt::Engine engine{std::make_unique<rt::SimulatedClock>(1.0 / 60.0)};
    InputFeed* input = nullptr;
    EffectManager* effects = nullptr;
    GroundManager* ground = nullptr;
    BallManager* balls = nullptr;
    GameCtrl* ctrl = nullptr;
};

}  // namespace game_test
