/*
 * Turns a radius and an offset into a Box2D circle; new and live shapes go through the same
 * reshaping routine, so both get the same geometry.
 */
#include "runtime/physics/CircleCollider.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "runtime/core/Template.h"

namespace rt {

void CircleCollider::SetRadius(float radius) {
    radius_ = std::max(radius, 0.0f);
    ShapeChanged();
}

void CircleCollider::Deserialize(const TemplateProps& props) {
    Collider::Deserialize(props);
    radius_ = std::max(props.Float("radius", radius_), 0.0f);
}

std::unique_ptr<b2Shape> CircleCollider::MakeShape(Vec2 scale) const {
    auto shape = std::make_unique<b2CircleShape>();
    ReshapeInPlace(*shape, scale);
    return shape;
}

void CircleCollider::ReshapeInPlace(b2Shape& shape, Vec2 scale) const {
    auto& circle = static_cast<b2CircleShape&>(shape);
    // A circle cannot stretch, so the larger absolute axis wins: radius 0.5 under scale (-3, 2)
    // gives 1.5.
    circle.m_radius =
        std::max(radius_ * std::max(std::fabs(scale.x), std::fabs(scale.y)), kMinExtent);
    circle.m_p.Set(offset().x * scale.x, offset().y * scale.y);
}

}  // namespace rt
