/*
 * Maintains the tree of scene objects: parent links, sibling order, effective activation and
 * attached components. Each change updates the links or flags first, then moves the scene's
 * revision counters, and only then lets the scene run component hooks, so hooks see the new state.
 * Roots have no parent and keep their order in the scene's own list, which the methods here treat
 * like a list of children.
 */
#include "runtime/core/SceneObject.h"

#include <algorithm>
#include <cassert>

#include "runtime/core/Component.h"
#include "runtime/core/Scene.h"

namespace rt {

SceneObject::SceneObject(Scene& scene, std::string name)
    : scene_(scene), name_(std::move(name)), transform_(*this) {}

SceneObject::~SceneObject() = default;

void SceneObject::SetTag(std::string tag) {
    tag_ = std::move(tag);
    scene_.NoteHierarchyChange();  // the main camera is found by its tag
}

bool SceneObject::IsPending(const Component& c) {
    return c.destroyPending_;
}

void SceneObject::Attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->owner_ = this;
    // Owner and type number must be set before Register, which uses the number to look up the
    // overridden hooks. Activation comes last because OnCreate may already use the object and its
    // component list.
    raw->typeNumber_ = detail::ComponentTypeNumber(typeid(*raw));
    components_.push_back(std::move(c));
    scene_.NoteHierarchyChange(*this, raw);
    scene_.Register(raw);
    if (activeInTree_) scene_.ActivateComponent(*raw);
}

void SceneObject::SetActive(bool active) {
    if (activeOwn_ == active) return;
    activeOwn_ = active;
    UpdateActiveInTree(parent_ ? parent_->activeInTree_ : true);
}

void SceneObject::UpdateActiveInTree(bool parentActive) {
    bool now = parentActive && activeOwn_;
    // An unchanged state ends the descent: a child switched off by its own flag stays off when its
    // parent is activated, and nothing below it is visited.
    if (now == activeInTree_) return;
    activeInTree_ = now;
    scene_.NoteHierarchyChange(*this);
    // Indexes, not iterators: hooks may add components or children.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component& c = *components_[i];
        if (now)
            scene_.ActivateComponent(c);
        else
            scene_.DeactivateComponent(c);
    }
    if (!now) scene_.NotifyDeactivated(*this);
    // Passes the member rather than the value computed above, since a hook may have switched this
    // object again in the meantime.
    for (std::size_t i = 0; i < children_.size(); ++i)
        children_[i]->UpdateActiveInTree(activeInTree_);
}

void SceneObject::SetParent(SceneObject* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    for (SceneObject* p = parent; p; p = p->parent_) assert(p != this && "parenting cycle");
    // Leaving an interface counts as much as joining one.
    const bool interface = scene_.ReachesInterface(*this);
    // World values are read before the links change, as they depend on the old parent.
    Vec3 pos = transform_.position();
    float rot = transform_.rotation();
    Vec3 scale = transform_.worldScale();

    auto& from = parent_ ? parent_->children_ : scene_.roots_;
    std::erase(from, this);
    parent_ = parent;
    (parent_ ? parent_->children_ : scene_.roots_).push_back(this);
    // If the object touched the interface at its old place, both counters move without asking
    // again; otherwise the new place decides about the layout.
    if (interface)
        scene_.NoteHierarchyChange();
    else
        scene_.NoteHierarchyChange(*this);
    transform_.Reparented();

    if (worldPositionStays) {
        transform_.SetPosition(pos);
        transform_.SetRotation(rot);
        Vec3 ps = parent_ ? parent_->transform_.worldScale() : Vec3{1, 1, 1};
        auto div = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
        // The local scale is the old world scale divided by the parent's: 2 under a parent of 4
        // becomes 0.5. An axis on which the parent's scale is zero gets 0 instead of a division by
        // zero.
        transform_.SetLocalScale({div(scale.x, ps.x), div(scale.y, ps.y), div(scale.z, ps.z)});
    }
    UpdateActiveInTree(parent_ ? parent_->activeInTree_ : true);
}

int SceneObject::GetChildIndex() const {
    const auto& list = parent_ ? parent_->children_ : scene_.roots_;
    auto it = std::find(list.begin(), list.end(), this);
    return static_cast<int>(it - list.begin());
}

void SceneObject::SetChildIndex(int index) {
    auto& list = parent_ ? parent_->children_ : scene_.roots_;
    std::erase(list, this);
    // The index counts among the remaining siblings: in A, B, C, moving A to 1 gives B, A, C.
    // Values out of range go to the nearest end, which MoveToLast relies on.
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, this);
    scene_.NoteHierarchyChange(*this);
}

void SceneObject::MoveToLast() {
    SetChildIndex(1 << 30);
}

SceneObject* SceneObject::root() {
    SceneObject* o = this;
    while (o->parent_) o = o->parent_;
    return o;
}

SceneObject* SceneObject::Find(std::string_view path) const {
    const SceneObject* node = this;
    while (!path.empty() && node) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Empty parts are skipped, so "Panel//OkButton" equals "Panel/OkButton", and an empty path
        // returns this node.
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // Stepping above a root gives null, which ends the loop and is the result.
            node = node->parent_;
            continue;
        }
        const SceneObject* next = nullptr;
        // The first match is final: if the rest of the path fails below it, a later sibling of the
        // same name is not tried.
        for (SceneObject* c : node->children_)
            if (c->name_ == part && !c->destroyPending_) {
                next = c;
                break;
            }
        node = next;
    }
    return const_cast<SceneObject*>(node);
}

}  // namespace rt
