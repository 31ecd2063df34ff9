#pragma once
// The board of the full-board game, as plain values, and two ways to step it: through our
// physics layer and through bare Box2D.

#include <vector>

#include "runtime/core/Math.h"
#include "runtime/physics/PhysicsBody.h"

namespace bench {

struct ShapeSpec {
    bool circle = true;
    float radius = 0;  // circle
    rt::Vec2 size;     // box
    rt::Vec2 offset;
    bool trigger = false;
    float bounciness = 0, friction = 0.4f;
};

struct BodySpec {
    rt::Vec3 position, scale{1, 1, 1};
    float rotation = 0;
    bool hasBody = false;
    rt::BodyType type = rt::BodyType::Dynamic;
    bool simulated = true, fixedRotation = false;
    float gravityFactor = 1, mass = 0, drag = 0, spinDrag = 0;
    rt::Vec2 velocity;
    float angularVelocity = 0;
    std::vector<ShapeSpec> shapes;
};

/// Plays the full-board game headless until its board is fullest and returns every
/// collider-carrying object then (walls, triggers, balls).
std::vector<BodySpec> FullBoardSnapshot();

struct StepTimes {
    double microsecondsPerStep = 0;
    int awakeAtEnd = 0;
};
/// The board as scene objects with our components, stepped by PhysicsWorld.
StepTimes StepOurLayer(const std::vector<BodySpec>& board);
/// The same world copied body for body into a bare b2World, stepped with the same settings.
StepTimes StepRawBox2D(const std::vector<BodySpec>& board);

}  // namespace bench
