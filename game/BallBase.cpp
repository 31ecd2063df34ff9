/*
 * Carries a ball from its sideways move through its fall to landing, merging and pooling. When the
 * tween started by Shoot ends, the ball becomes Shooting and is simulated; its first touch of
 * ground or ball makes it End and broadcasts the landing. Touching a ball of equal level hands
 * both to BallManager. Time spent in two overlap zones adds up to a ground-check broadcast or to
 * game over. DestroyBall shuts a ball down for the pool, and ResetBall clears its state for the
 * next use.
 */
#include "game/BallBase.h"

#include <algorithm>
#include <cmath>

#include "game/BallManager.h"
#include "game/GameCtrl.h"
#include "game/GlobalSetting.h"
#include "game/GroundManager.h"
#include "game/SoundManager.h"
#include "runtime/core/Template.h"
#include "runtime/physics/CircleCollider.h"
#include "runtime/physics/Contact.h"
#include "runtime/physics/PhysicsBody.h"
#include "runtime/physics/PhysicsMaterial.h"
#include "runtime/render/SpriteRenderer.h"
#include "runtime/time/Time.h"
#include "runtime/tween/TweenShortcuts.h"
#include "runtime/tween/Tweens.h"

namespace {

constexpr float kMinBounciness = 0.2f;
constexpr float kMaxBounciness = 0.5f;
constexpr float kMoveTime = 0.1f;
constexpr float kShootMoveTime = 0.25f;
constexpr float kCheckLineSeconds = 1.5f;
constexpr float kEndLineSeconds = 2.0f;
constexpr float kFlashAlpha = 0.2f;
constexpr float kFlashHalfCycle = 0.2f;
// An even count ends the back-and-forth at the opacity it started from; an odd one would leave the
// ball at kFlashAlpha.
constexpr int kFlashLoops = 8;

}  // namespace

float BallBase::radius() const {
    return circleCollider ? circleCollider->radius() : 0.0f;
}

void BallBase::Deserialize(const rt::TemplateProps& props) {
    level = props.Int("level", level);
}

void BallBase::OnCreate() {
    spriteRenderer = GetComponent<rt::SpriteRenderer>();
    physicsBody = GetComponent<rt::PhysicsBody>();
    circleCollider = GetComponent<rt::CircleCollider>();
    CollectDecorations(object());
    SetSimulate(false);
    // Each ball makes its own material, because its bounciness depends on its level. This must
    // come before CalcRightBody, which writes through the pointer without a check.
    physicMaterial = std::make_shared<rt::PhysicsMaterial>();
    if (physicsBody) physicsBody->SetMaterial(physicMaterial);
    if (circleCollider) circleCollider->SetMaterial(physicMaterial);
    SetStat(ShootState::Ready);
    if (spriteRenderer) spriteRenderer->SetOrder(10);
    if (physicsBody) physicsBody->SetDrag(0);
    CalcRightBody();
}

// Walks all descendants but not the node itself, so the ball's own sprite is not listed. Each call
// appends, so a second one would list the decorations twice.
void BallBase::CollectDecorations(const rt::SceneObject& node) {
    for (rt::SceneObject* child : node.children()) {
        for (auto* r : child->GetComponents<rt::SpriteRenderer>())
            decorations.emplace_back(r, r->color().a);
        CollectDecorations(*child);
    }
}

void BallBase::SetSimulate(bool on) {
    if (physicsBody) physicsBody->SetSimulated(on);
}

void BallBase::SetGravity(float scale) {
    if (physicsBody) physicsBody->SetGravityFactor(scale);
}

void BallBase::SetMass(float value) {
    if (physicsBody) physicsBody->SetMass(static_cast<float>(level) * value);
}

void BallBase::SetStat(ShootState state) {
    _shootState = state;
    if (state == ShootState::End) SetSimulate(true);
}

// Half of MaxBallLevel gives 0.2 + 0.3 × 0.5 = 0.35.
void BallBase::CalcRightBody() {
    physicMaterial->bounciness =
        kMinBounciness + (kMaxBounciness - kMinBounciness) *
                             (static_cast<float>(level) / GlobalSetting::MaxBallLevel);
}

// The board runs from -w to w, and the ball's edge, not its centre, stops at the wall: with w = 5
// and radius 1, x = 6 becomes 4 and x = -4.5 becomes -4.
float BallBase::ClampX(float x) const {
    GroundManager* ground = GroundManager::Instance();
    const float w = ground ? ground->GetScreenWidth() : 0.0f;
    const float r = radius();
    if (x + r > w) x = w - r;
    if (x - r < -w) x = r - w;
    return x;
}

namespace {

// Time grows with distance up to base: with base 0.25 and w = 5, a move of 2 takes 0.25 × 0.4 =
// 0.1 s, and moves of 5 or more take 0.25 s. A width of zero returns early to avoid the division.
float MoveDuration(float base, float from, float to) {
    GroundManager* ground = GroundManager::Instance();
    const float w = ground ? ground->GetScreenWidth() : 0.0f;
    if (w <= 0) return 0;
    return base * std::min(1.0f, std::fabs(from - to) / w);
}

}  // namespace

void BallBase::Move(rt::Vec3 endPos) {
    const float x = ClampX(endPos.x);
    rt::MoveXTo(transform(), x, MoveDuration(kMoveTime, transform().position().x, x));
}

void BallBase::Shoot(rt::Vec3 endPos) {
    const float x = ClampX(endPos.x);
    // The callback runs after the move, when the ball may be gone, so it holds a Ref and tests it
    // first.
    rt::Ref<BallBase> self(this);
    rt::MoveXTo(transform(), x, MoveDuration(kShootMoveTime, transform().position().x, x))
        .OnDone([self] {
            if (!self) return;
            // Shooting is set before the simulation starts, because OnContactBegin counts a
            // landing only in that state.
            self->SetStat(ShootState::Shooting);
            self->SetSimulate(true);
        });
}

void BallBase::OnContactBegin(const rt::Contact& collision) {
    rt::SceneObject* other = collision.object;
    if (!other) return;
    const bool isBall = other->HasTag(GlobalSetting::BallTag);
    const bool isGround = other->HasTag(GlobalSetting::GroundTag);
    if (_shootState == ShootState::Shooting && (isGround || isBall)) {
        // Leaving Shooting here makes the landing broadcast happen once per drop, however many
        // contacts follow.
        SetStat(ShootState::End);
        GlobalSetting::BallCollisionEvent.BroadCastEvent(this);
    }
    if (isBall) {
        BallBase* otherBall = other->GetComponent<BallBase>();
        // A ball frozen for a merge may still report contacts from the step in which the
        // merge began; letting it join a second merge would pool it twice.
        if (otherBall && otherBall->level == level && CanMerge && otherBall->CanMerge &&
            !mergePending && !otherBall->mergePending) {
            // Both balls may report the same contact. With this flag cleared, the other ball's
            // check of CanMerge fails and the pair is not handed over again.
            CanMerge = false;
            if (BallManager* manager = BallManager::Instance())
                manager->CreateMergeBall(this, otherBall);
        }
    } else if (isGround && !isPlayCollisionGround) {
        isPlayCollisionGround = true;
        SoundManager::Instance().PlaySound(SoundManager::collisionGround, 1.0f);
    }
}

// Adds the step time on every call spent in a zone. Once the ground-check count passes 1.5 s, the
// event goes out on each further call, not just once.
void BallBase::OnOverlapStay(rt::Collider& other) {
    if (GameCtrl::IsGameOver()) return;
    const rt::SceneObject& zone = other.object();
    if (zone.HasTag(GlobalSetting::GroundCheck)) {
        gameCheckCount += rt::Time::step();
        if (gameCheckCount > kCheckLineSeconds) GlobalSetting::TriggerGroundCheck.BroadCastEvent();
    } else if (zone.HasTag(GlobalSetting::GroundTop)) {
        gameEndCount += rt::Time::step();
        if (gameEndCount > kEndLineSeconds)
            if (GameCtrl* ctrl = GameCtrl::Instance()) ctrl->GameOver(this);
    }
}

// Only a ball leaving downward clears the zone's count. After 1.2 s in the top zone, a ball that
// bounces out upward needs just over 0.8 s more there to end the game.
void BallBase::OnOverlapEnd(rt::Collider& other) {
    if (GameCtrl::IsGameOver()) return;
    // A ball that bounces up out of a zone keeps its count and goes on from there.
    if (!physicsBody || physicsBody->velocity().y >= 0) return;
    const rt::SceneObject& zone = other.object();
    if (zone.HasTag(GlobalSetting::GroundTop))
        gameEndCount = 0;
    else if (zone.HasTag(GlobalSetting::GroundCheck))
        gameCheckCount = 0;
}

void BallBase::ResetBall() {
    isPlayCollisionGround = false;
    CanMerge = true;
    mergePending = false;
    _shootState = ShootState::Ready;
    gameEndCount = 0;
    gameCheckCount = 0;
    SetGravity(GlobalSetting::BallGravity);
    // Mass is computed from the level at this moment, so the level must be set before the reset.
    SetMass(GlobalSetting::BallMass);
    // A pooled ball keeps the speed it had when it left the board; dropped again, it would fly.
    if (physicsBody) {
        physicsBody->SetVelocity({0, 0});
        physicsBody->SetAngularVelocity(0);
    }
}

void BallBase::DestroyBall() {
    _shootState = ShootState::Ready;
    CanMerge = false;
    mergePending = false;
    gameEndCount = 0;
    gameCheckCount = 0;
    // With the sound flag set and CanMerge off, a late contact on a pooled ball neither plays the
    // ground sound nor starts a merge; ResetBall reopens both.
    isPlayCollisionGround = true;
    SetSimulate(false);
    if (BallManager* manager = BallManager::Instance()) manager->RecycleBallBase(this);
}

void BallBase::SetOpacity(float alpha) {
    if (spriteRenderer) {
        rt::Color c = spriteRenderer->color();
        c.a = alpha;
        spriteRenderer->SetColor(c);
    }
    // Scaling the stored base rather than the current alpha keeps repeated calls from compounding:
    // a base of 0.5 at alpha 0.2 gives 0.1, and alpha 1 restores 0.5.
    for (auto& [renderer, base] : decorations) {
        rt::Color c = renderer->color();
        c.a = base * alpha;
        renderer->SetColor(c);
    }
}

rt::Tween BallBase::DoFlashAnim() {
    rt::Ref<BallBase> self(this);
    auto getter = [self] {
        return self && self->spriteRenderer ? self->spriteRenderer->color().a : 1.0f;
    };
    auto setter = [self](float a) {
        if (self) self->SetOpacity(a);
    };
    return rt::Tweens::To(getter, setter, kFlashAlpha, kFlashHalfCycle)
        .Repeat(kFlashLoops, rt::RepeatKind::BackAndForth)
        .SetOwner(spriteRenderer ? static_cast<rt::Object*>(spriteRenderer)
                                 : static_cast<rt::Object*>(this));
}
