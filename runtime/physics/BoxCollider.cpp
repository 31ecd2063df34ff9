#include "runtime/physics/BoxCollider.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "runtime/core/Template.h"

namespace rt {

void BoxCollider::SetSize(Vec2 size) {
    size_ = {std::max(size.x, 0.0f), std::max(size.y, 0.0f)};
    ShapeChanged();
}

void BoxCollider::Deserialize(const TemplateProps& props) {
    Collider::Deserialize(props);
    Vec2 s = props.GetVec2("size", size_);
    size_ = {std::max(s.x, 0.0f), std::max(s.y, 0.0f)};
}

std::unique_ptr<b2Shape> BoxCollider::MakeShape(Vec2 scale) const {
    auto shape = std::make_unique<b2PolygonShape>();
    ReshapeInPlace(*shape, scale);
    return shape;
}

void BoxCollider::ReshapeInPlace(b2Shape& shape, Vec2 scale) const {
    // Box2D rounds polygons with a skin of b2_polygonRadius; taking it off the core keeps
    // the outer faces where the size says (a floor's top face exactly at its edge).
    auto half = [](float extent) {
        return std::max(std::fabs(extent) * 0.5f - b2_polygonRadius, kMinExtent);
    };
    static_cast<b2PolygonShape&>(shape).SetAsBox(half(size_.x * scale.x), half(size_.y * scale.y),
                                                 b2Vec2(offset().x * scale.x, offset().y * scale.y),
                                                 0.0f);
}

}  // namespace rt
