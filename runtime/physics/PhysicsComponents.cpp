/*
 * Describes the physics components to the template system: each table row gives a key, its
 * accepted values, its default and a help text, and the registration call ties groups of rows to a
 * component type. Groups are shared, so a row edited in the material table changes the description
 * of all three types.
 */
#include "runtime/physics/PhysicsComponents.h"

#include "runtime/core/TemplateFormat.h"
#include "runtime/physics/BoxCollider.h"
#include "runtime/physics/CircleCollider.h"
#include "runtime/physics/PhysicsBody.h"

namespace rt {

namespace {

// These defaults are text. PhysicsBody::Deserialize has its own fallbacks of 0 and 0.4, so a
// change must be made in both places.
constexpr TemplateKey kMaterial[] = {
    {"bounciness", key::Number, "0",
     "Restitution; given with or without `friction`, it makes a material of its own."},
    {"friction", key::Number, "0.4",
     "Friction; given with or without `bounciness`, it makes a material of its own."},
};

// The defaults repeat the member initialisers of PhysicsBody, and 0, 1, 2 follow ParseBodyType.
// Mass has no fixed default: left out, it comes from area at density 1, so a lone 2 by 3 box
// weighs 6 kg.
constexpr TemplateKey kPhysicsBody[] = {
    {"bodyType", "\"Dynamic\" | \"Kinematic\" | \"Static\", or 0 | 1 | 2", "\"Dynamic\"",
     "Moved by forces and contacts; moved by code alone, pushing others; or never moved."},
    {"simulated", key::Bool, "true",
     "False takes the body out of the simulation: no contacts, no overlaps, no movement."},
    {"gravityFactor", key::Number, "1", "Multiplies the world's gravity for this body."},
    {"mass", key::Number, "from the colliders' areas", "The body's mass, kg."},
    {"drag", key::Number, "0", "Slows the body's movement, per second."},
    {"spinDrag", key::Number, "0.05", "Slows the body's turning, per second."},
    {"fixedRotation", key::Bool, "false", "The body never turns."},
};

// Used by both collider types, so only keys that hold for every shape belong here.
constexpr TemplateKey kCollider[] = {
    {"offset", key::Vec2, "[0, 0]", "Centre of the shape in the object's space."},
    {"overlapOnly", key::Bool, "false",
     "Reports overlaps (OnOverlapBegin/Stay/End) and pushes nothing."},
};

constexpr TemplateKey kCircleCollider[] = {
    {"radius", key::Number, "0.5", "Radius before the object's scale, world units."},
};

constexpr TemplateKey kBoxCollider[] = {
    {"size", key::Vec2, "[1, 1]", "Width and height before the object's scale, world units."},
};

}  // namespace

// The tables have static storage, so references to them stay valid after this returns.
void RegisterPhysicsComponents() {
    RegisterTemplateType<PhysicsBody>(
        "PhysicsBody",
        "A 2D body of the physics world; the colliders on its object move with it. Its "
        "material applies to those colliders that have none of their own.",
        {kPhysicsBody, kMaterial});
    RegisterTemplateType<CircleCollider>(
        "CircleCollider", "A circle shape; under a non-uniform scale the larger axis counts.",
        {kCollider, kMaterial, kCircleCollider});
    RegisterTemplateType<BoxCollider>("BoxCollider",
                                      "A box shape in the object's space, turning with it.",
                                      {kCollider, kMaterial, kBoxCollider});
}

}  // namespace rt
