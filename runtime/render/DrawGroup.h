#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/core/Component.h"

namespace rt {

class SceneObject;

/// Draws the sprite renderers and particle systems of its object and everything below it as
/// one unit. The unit takes its place among other drawables by the group's sorting layer
/// and order (then the group's creation); inside it the members sort by their own layer
/// and order. So a ball's decorations lie directly on its own body and under the next ball.
/// A member belongs to its nearest enabled group; groups inside a group are not nested.
class DrawGroup : public Component {
  public:
    DrawGroup();

    int layerID() const { return layerID_; }
    void SetLayerID(int id) { layerID_ = id; }
    /// Setting an unknown name adds that layer (see SortingLayer).
    void SetLayer(std::string_view name);
    int order() const { return order_; }
    void SetOrder(int order) { order_ = order; }
    /// Creation sequence, from the same count as the drawables'.
    std::uint64_t drawSequence() const { return sequence_; }

    /// The nearest enabled group on `object` or one of its parents; null when none.
    static const DrawGroup* Of(const SceneObject& object);

    /// Template properties: "layer", "order".
    void Deserialize(const TemplateProps& props) override;

  private:
    int layerID_ = 0;
    int order_ = 0;
    std::uint64_t sequence_;
};

}  // namespace rt
