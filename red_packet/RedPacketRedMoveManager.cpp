/*
 * Runs each flight as one routine plus two tweens per coin. AddGold looks up the counter and the
 * manager and goes through Move to Flight, which paces the launches; LaunchCoin builds each coin
 * with GetFillGrid and leaves the tweens to scale it, carry it and destroy it on landing. Flights
 * share the coin picture, the launch pause and the pulse tween, while start, target and end action
 * travel as routine arguments. The target is checked again before each launch and each pulse,
 * since the counter can go while coins are in the air.
 */
#include "red_packet/RedPacketRedMoveManager.h"

#include <exception>

#include "platform/BezierUtils.h"
#include "red_packet/GoldPlane.h"
#include "runtime/assets/Assets.h"
#include "runtime/core/Random.h"
#include "runtime/core/Scene.h"
#include "runtime/core/Template.h"
#include "runtime/log/Log.h"
#include "runtime/render/Sprite.h"
#include "runtime/time/Time.h"
#include "runtime/tween/Sequence.h"
#include "runtime/tween/TweenShortcuts.h"
#include "runtime/tween/Tweens.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/UiRect.h"

namespace vexa {

namespace {

// Skips an empty action and logs a std::exception instead of letting it out into AddGold's caller
// or the Flight routine; anything else thrown still passes through.
void RunEndAction(const std::function<void()>& action) {
    if (!action) return;
    try {
        action();
    } catch (const std::exception& e) {
        rt::Log::Error(std::string("reward flight end action failed: ") + e.what());
    }
}

}  // namespace

RedPacketRedMoveManager* RedPacketRedMoveManager::Instance() {
    if (instance) return instance.get();
    rt::Scene* scene = rt::Scene::Current();
    if (!scene) return nullptr;
    auto tpl = rt::Assets::LoadTemplate(kTemplatePath);
    if (!tpl) {
        rt::Log::Error("no reward flight template");
        return nullptr;
    }
    rt::SceneObject* root = scene->Clone(*tpl);
    scene->KeepAcrossScenes(root);
    auto* manager = root->GetComponentBelow<RedPacketRedMoveManager>(true);
    if (!manager) rt::Log::Error("the reward flight template has no RedPacketRedMoveManager");
    return manager;
}

void RedPacketRedMoveManager::Deserialize(const rt::TemplateProps& props) {
    Component::Deserialize(props);
    if (std::string name = props.String("Gold"); !name.empty()) Gold = rt::Sprite::Load(name);
}

// The first manager created stays registered and a later one does not replace it. OnDestroy clears
// the entry only for the registered one, after which Instance() clones afresh.
void RedPacketRedMoveManager::OnCreate() {
    if (!instance) instance = this;
}

void RedPacketRedMoveManager::OnDestroy() {
    if (instance.get() == this) instance.reset();
}

void RedPacketRedMoveManager::AddGold(rt::Vec3 startPos, std::function<void()> endAction) {
    GoldPlane* counter = GoldPlane::LastInstance();
    rt::SceneObject* target = counter ? counter->GetRedMoveEndTransform() : nullptr;
    // Without a target Instance() is not called, so no manager is cloned for a flight that cannot
    // happen.
    RedPacketRedMoveManager* manager = target ? Instance() : nullptr;
    if (!manager) {
        RunEndAction(endAction);
        return;
    }
    manager->Move(startPos, target, std::move(endAction), RedPacketMoveType::Gold);
}

void RedPacketRedMoveManager::Move(rt::Vec3 startPos, rt::SceneObject* endPos,
                                   std::function<void()> endAction,
                                   RedPacketMoveType redPacketMoveType) {
    StartRoutine(Flight(startPos, endPos, std::move(endAction), redPacketMoveType));
}

rt::Routine RedPacketRedMoveManager::Flight(rt::Vec3 startPos, rt::Ref<rt::SceneObject> target,
                                            std::function<void()> endAction,
                                            RedPacketMoveType type) {
    // Waits are measured from the flight's start, so frame steps do not add up over the
    // launches and the flight ends n × wait + 1.5 s after it started.
    const double start = rt::Time::state().time;
    // The 1e-4 s tolerance lets a frame whose accumulated time falls a hair short of the moment
    // count as having reached it, rather than costing one more frame.
    auto reached = [](double moment) {
        return rt::Until{[moment] { return rt::Time::state().time + 1e-4 >= moment; }};
    };
    const int coins = rt::Random::Range(5, 10);
    double last = start;
    for (int i = 0; i < coins; ++i) {
        // With wait at 0.1 and five coins, launches come at 0.1 to 0.5 s and the end action at 2.0
        // s.
        last = start + (i + 1) * static_cast<double>(wait);
        co_await reached(last);
        // A vanished target stops the launches, but the end action still runs, 1.5 s after the
        // moment of the skipped one. A null endPos given to Move ends the same way, at about 1.6
        // s.
        if (!target) break;
        LaunchCoin(startPos, target, type);
    }
    co_await reached(last + kCoinFlightSeconds);
    RunEndAction(endAction);
}

void RedPacketRedMoveManager::LaunchCoin(rt::Vec3 startPos, const rt::Ref<rt::SceneObject>& target,
                                         RedPacketMoveType type) {
    rt::Image* coinImage = GetFillGrid(type, target->parent());
    rt::SceneObject& coin = coinImage->object();
    coin.transform().SetLocalRotation(0);
    coin.SetActive(true);
    coin.transform().SetPosition(startPos);

    rt::ScaleTo(coin.transform(), 0.5f, kCoinFlightSeconds);
    const float k = static_cast<float>(rt::Random::Range(-2, 2));
    std::vector<rt::Vec3> path = VexaGames::Utils::BezierUtils::GetBeizerList(
        startPos, {k, 0, 0}, target->transform().position(), 10);
    rt::Ref<rt::SceneObject> coinRef(&coin);
    rt::Ref<RedPacketRedMoveManager> self(this);
    rt::PathTo(coin.transform(), std::move(path), kCoinFlightSeconds)
        .Ease(rt::Ease::InOutQuad)
        .OnDone([coinRef, target, self] {
            // Flights share this tween, so a coin landing during a pulse adds none; overlapping
            // pulses would start from an already enlarged counter.
            if (target && self && !self->scale.IsActive())
                self->scale = rt::ScaleTo(target->transform(), 1.1f, 0.025f)
                                  .Ease(rt::Ease::Linear)
                                  .Repeat(2, rt::RepeatKind::BackAndForth);
            if (coinRef) rt::Destroy(coinRef.get());
        });
}

rt::Image* RedPacketRedMoveManager::GetFillGrid(RedPacketMoveType redPacketMoveType,
                                                rt::SceneObject* parent) {
    (void)redPacketMoveType;  // gold is the only kind
    rt::SceneObject* coin = object().scene().CreateObject("Gold", parent);
    coin->AddComponent<rt::UiRect>();
    auto* image = coin->AddComponent<rt::Image>();
    image->SetTakesHits(false);
    image->SetSprite(Gold);
    // Takes its size from the sprite, so it must follow SetSprite.
    image->SizeToSprite();
    return image;
}

}  // namespace vexa
