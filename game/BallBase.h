#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/core/Component.h"
#include "runtime/core/Math.h"
#include "runtime/tween/Tween.h"

namespace rt {
class SpriteRenderer;
class CircleCollider;
class PhysicsBody;
struct PhysicsMaterial;
}  // namespace rt

enum class ShootState : std::int32_t {
    /// Waiting at the drop position, or just reset; simulation off.
    Ready = 0,
    /// Dropped and falling; its first contact has not happened yet.
    Shooting = 1,
    /// Resting on the board (after its first contact, or made by a merge).
    End = 2,
};

/// Every ball on the board: its level, its small physics state machine, first-contact and
/// merge detection, and the warning- and end-line timers. Balls are pooled by the ball
/// manager, hence ResetBall/DestroyBall instead of creating and freeing.
///
/// Template properties: "level".
class BallBase : public rt::Component {
  public:
    int Level() const { return level; }
    int Score() const { return level; }
    float radius() const;
    rt::PhysicsBody* body() const { return physicsBody; }
    const std::shared_ptr<rt::PhysicsMaterial>& PhysicMaterial() const { return physicMaterial; }
    rt::SpriteRenderer* sprite() const { return spriteRenderer; }
    ShootState shootState() const { return _shootState; }

    void SetSimulate(bool on);
    void SetGravity(float scale);
    /// The body's mass becomes level × value.
    void SetMass(float value);
    /// End also switches the simulation on.
    void SetStat(ShootState state);
    /// Bounciness rises with the level, from about 0.227 to 0.5.
    void CalcRightBody();
    /// Drops the ball at endPos.x once its sideways move is done.
    void Shoot(rt::Vec3 endPos);
    /// Moves the waiting ball sideways toward endPos.x.
    void Move(rt::Vec3 endPos);
    void ResetBall();
    /// Off the board and back to the pool.
    void DestroyBall();
    /// Opacity to 0.2 and back, 8 half-cycles (1.6 s).
    rt::Tween DoFlashAnim();

    /// The x the ball may occupy at most and at least, given the walls.
    float ClampX(float x) const;

    void Deserialize(const rt::TemplateProps& props) override;
    void OnCreate() override;
    void OnContactBegin(const rt::Contact& collision) override;
    void OnOverlapStay(rt::Collider& other) override;
    void OnOverlapEnd(rt::Collider& other) override;

    int level = 1;
    ShootState _shootState = ShootState::Ready;
    std::shared_ptr<rt::PhysicsMaterial> physicMaterial;
    bool isPlayCollisionGround = false;
    float gameEndCount = 0;
    float gameCheckCount = 0;
    bool CanMerge = true;
    /// Part of a merge that has started and not finished; such a ball takes part in no other
    /// merge, so it cannot be returned to the pool twice.
    bool mergePending = false;

  private:
    void SetOpacity(float alpha);
    void CollectDecorations(const rt::SceneObject& node);

    rt::SpriteRenderer* spriteRenderer = nullptr;
    rt::CircleCollider* circleCollider = nullptr;
    rt::PhysicsBody* physicsBody = nullptr;
    // Decorations drawn on the ball fade with it; their own opacity is kept as the base.
    std::vector<std::pair<rt::SpriteRenderer*, float>> decorations;
};
