/*
 * Registers the component types and windows, then builds the starting scene in code.
 * BuildGameScene sets up the camera, the backdrop and the manager objects, then hands the
 * controller to PrepareGameWindows, which runs its later work as a routine on it. Registration has
 * to be done before the controller opens the main window. Sprites are described by "proc:"
 * strings, so their shape, size and colour are set in the text.
 */
#include "game/GameScene.h"

#include <array>
#include <string>

#include "game/AutoRotate.h"
#include "game/BallBase.h"
#include "game/BallEffectBase.h"
#include "game/BallManager.h"
#include "game/CanvasFix.h"
#include "game/CustomOutline.h"
#include "game/EffectManager.h"
#include "game/FpsDisplay.h"
#include "game/GameComponentTypes.h"
#include "game/GameCtrl.h"
#include "game/GameLoseWindow.h"
#include "game/GameLoseWindowCtrl.h"
#include "game/GameWindowPreparation.h"
#include "game/Ground.h"
#include "game/GroundManager.h"
#include "game/ImageAnim.h"
#include "game/ImageAutoSize.h"
#include "game/MainWindow.h"
#include "game/MainWindowCtrl.h"
#include "game/MergeBrimoWindow.h"
#include "game/MergeBrimoWindowCtrl.h"
#include "game/showFPS.h"
#include "platform/PlatformComponents.h"
#include "runtime/audio/AudioComponents.h"
#include "runtime/core/Scene.h"
#include "runtime/core/Template.h"
#include "runtime/physics/PhysicsComponents.h"
#include "runtime/render/Camera.h"
#include "runtime/render/RenderComponents.h"
#include "runtime/render/SortingLayer.h"
#include "runtime/render/Sprite.h"
#include "runtime/render/SpriteRenderer.h"
#include "runtime/tween/AnimationCurve.h"
#include "ui_framework/UIFrameworkRegistration.h"
#include "ui_framework/WindowRegistry.h"

#if BRIMO_WITH_EXAMPLE
#include "game/example.h"
#endif

namespace {

// Half the view height: a portrait phone sees a board about 10.8 units wide.
constexpr float kCameraHalfHeight = 9.6f;
// The board lies at z = 0 and the backdrop at z = 10, so both are in front of the camera.
constexpr float kCameraZ = -10.0f;

// Burst tints per level, matching the ball templates' colours.
constexpr std::array<const char*, GlobalSetting::MaxBallLevel> kLevelTints = {
    "E8505B", "FF9A3C", "FFD23F", "8BD450", "2EC4B6", "3A86FF",
    "8E44EC", "FF5DA2", "CD7F32", "B8C4D6", "FFC300"};

// Joins the colour to a shape that may already have parameters: "dot?radius=22" with "E8505B"
// gives "proc:dot?radius=22&color=#E8505B", while a bare shape gets "?" instead of "&".
std::shared_ptr<rt::Sprite> Tinted(const std::string& shape, const char* tint) {
    return rt::Sprite::Load("proc:" + shape + (shape.find('?') == std::string::npos ? "?" : "&") +
                            "color=#" + tint);
}

void AddBackground(rt::Scene& scene) {
    rt::SceneObject* bg = scene.CreateObject("Background");
    bg->transform().SetPosition({0, 0, 10});
    bg->transform().SetLocalScale({60, 60, 1});
    auto* renderer = bg->AddComponent<rt::SpriteRenderer>();
    renderer->SetSprite(rt::Sprite::Load("proc:rect?color=#FFF1D6&width=100&height=100&radius=0"));
    renderer->SetOrder(-100);

    // Soft rings behind the board keep the empty background from looking flat.
    const std::array<std::array<float, 3>, 4> rings = {
        {{-3.6f, 5.5f, 3.2f}, {3.8f, 1.2f, 2.4f}, {-2.8f, -3.5f, 2.8f}, {3.2f, -6.4f, 1.8f}}};
    for (const auto& r : rings) {
        rt::SceneObject* o = scene.CreateObject("BackgroundRing", bg);
        o->transform().SetPosition({r[0], r[1], 10});
        // The ring is a child of the backdrop, which is scaled by 60; dividing by 60 cancels that,
        // so the first ring ends up at a world scale of 3.2.
        o->transform().SetLocalScale({r[2] / 60.0f, r[2] / 60.0f, 1});
        auto* ring = o->AddComponent<rt::SpriteRenderer>();
        ring->SetSprite(rt::Sprite::Load("proc:ring?color=#F6DDB0&radius=100&width=18"));
        // One above the backdrop's -100: both share z = 10, so the order is what puts the rings on
        // top.
        ring->SetOrder(-99);
    }
}

void AddEffectManager(rt::Scene& scene) {
    rt::SceneObject* obj = scene.CreateObject("EffectManager");
    auto* effects = obj->AddComponent<EffectManager>();
    // A little overshoot makes a new ball pop into place.
    effects->ballScaleCurve = rt::AnimationCurve(
        {{0.0f, 0.0f, 0.0f, 2.6f}, {0.7f, 1.12f, 0.0f, 0.0f}, {1.0f, 1.0f, -0.4f, 0.0f}});
    // Each pass adds one sprite to each list, so index 0 belongs to level 1 and the lists stay
    // equally long. Raising MaxBallLevel needs more tints here: std::array would fill the gap with
    // null pointers, which Tinted cannot append.
    for (const char* tint : kLevelTints) {
        effects->merge01Sprite.push_back(Tinted("dot?radius=22", tint));
        effects->merge02Sprite.push_back(Tinted("shard?length=60&width=18", tint));
        effects->merge03Sprite.push_back(Tinted("ring?radius=100&width=10", tint));
    }
}

}  // namespace

void RegisterGameComponents() {
    vexa::uiframework::RegisterUIFrameworkComponents();
    rt::RegisterPhysicsComponents();
    rt::RegisterRenderComponents();
    rt::RegisterAudioComponents();
    VexaGames::Utils::RegisterPlatformComponents();
    // Takes the id from EffectManager, so the layer's name and that constant stay in step.
    rt::SortingLayer::Add("BallEffect", EffectManager::kEffectLayerID);

    RegisterGameComponentTypes();
    using vexa::uiframework::WindowRegistry;
    WindowRegistry::Register<MainWindow>();
    WindowRegistry::Register<GameLoseWindow>();
    WindowRegistry::Register<MergeBrimoWindow>();
}

void BuildGameScene(rt::Scene& scene) {
    rt::SceneObject* cameraObj = scene.CreateObject("Main Camera");
    cameraObj->SetTag("MainCamera");
    cameraObj->transform().SetPosition({0, 0, kCameraZ});
    auto* camera = cameraObj->AddComponent<rt::Camera>();
    camera->SetHalfHeight(kCameraHalfHeight);
    // The same colour as the backdrop's #FFF1D6 (241/255 = 0.945, 214/255 = 0.84), so any area it
    // leaves uncovered matches.
    camera->SetBackgroundColor({1.0f, 0.945f, 0.84f, 1});

    AddBackground(scene);
    AddEffectManager(scene);
    scene.CreateObject("GroundManager")->AddComponent<GroundManager>();
    scene.CreateObject("BallManager")->AddComponent<BallManager>();
    auto* ctrl = scene.CreateObject("GameCtrl")->AddComponent<GameCtrl>();
#if BRIMO_WITH_EXAMPLE
    scene.CreateObject("example")->AddComponent<example>();
#endif
    // The main window's template is prepared before this returns; the others wait until the first
    // frame is drawn.
    PrepareGameWindows(*ctrl);
}
