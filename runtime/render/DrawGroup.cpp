/*
 * Holds the sorting values that place a group of drawables as one unit, and finds the group an
 * object belongs to.
 */
#include "runtime/render/DrawGroup.h"

#include "runtime/core/SceneObject.h"
#include "runtime/core/Template.h"
#include "runtime/render/DrawList.h"
#include "runtime/render/SortingLayer.h"

namespace rt {

DrawGroup::DrawGroup() : sequence_(NextDrawSequence()) {}

void DrawGroup::SetLayer(std::string_view name) {
    layerID_ = SortingLayer::Add(name);
}

const DrawGroup* DrawGroup::Of(const SceneObject& object) {
    // Starts at the object itself; a disabled group is passed over and the search goes on to its
    // parents.
    for (const SceneObject* o = &object; o; o = o->parent())
        if (const auto* group = o->GetComponent<DrawGroup>(); group && group->enabled())
            return group;
    return nullptr;
}

void DrawGroup::Deserialize(const TemplateProps& props) {
    if (props.Has("layer")) SetLayer(props.String("layer"));
    order_ = props.Int("order", order_);
}

}  // namespace rt
