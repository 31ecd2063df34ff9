#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/Object.h"
#include "runtime/core/Transform.h"

namespace rt {

class Component;
class Scene;

/// A node of the scene: name, tag, active flag, transform, ordered components, children.
/// Owned by its Scene; create with Scene::CreateObject or by cloning a template.
class SceneObject : public Object {
  public:
    SceneObject(Scene& scene, std::string name);
    ~SceneObject() override;

    Scene& scene() const { return scene_; }
    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag);
    bool HasTag(std::string_view tag) const { return tag_ == tag; }

    bool activeOwn() const { return activeOwn_; }
    bool activeInTree() const { return activeInTree_; }
    /// Runs OnEnable/OnDisable (and a first OnCreate) on every component whose effective state
    /// changes, children included; deactivation also stops the components' routines.
    void SetActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    SceneObject* parent() const { return parent_; }
    /// Null makes it a root. Keeps the world position unless told otherwise.
    void SetParent(SceneObject* parent, bool worldPositionStays = true);
    const std::vector<SceneObject*>& children() const { return children_; }
    int GetChildIndex() const;
    void SetChildIndex(int index);
    void MoveToLast();
    void MoveToFirst() { SetChildIndex(0); }
    /// Finds a descendant by a path of names relative to this node ("Panel/OkButton"); ".."
    /// steps up. Inactive nodes are found too.
    SceneObject* Find(std::string_view path) const;
    SceneObject* root();

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    /// First component of type T that is not pending destruction, or null.
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    /// Depth first, this object included.
    template <class T>
    T* GetComponentBelow(bool includeInactive = false) const {
        if (!includeInactive && !activeInTree_) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (SceneObject* c : children_)
            if (T* t = c->GetComponentBelow<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    T* GetComponentAbove() const {
        for (const SceneObject* o = this; o; o = o->parent_)
            if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    bool IsDestroyPending() const { return destroyPending_; }

  private:
    friend class Scene;
    friend class Component;

    void Attach(std::unique_ptr<Component> c);
    void UpdateActiveInTree(bool parentActive);
    static bool IsPending(const Component& c);

    Scene& scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    bool activeOwn_ = true;
    bool activeInTree_ = true;
    bool destroyPending_ = false;
    bool keepAcrossScenes_ = false;
    Transform transform_;
    SceneObject* parent_ = nullptr;
    std::vector<SceneObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace rt

#include "runtime/core/Component.h"

namespace rt {

template <class T>
T* SceneObject::GetComponent() const {
    for (auto& c : components_)
        if (c->template Is<T>() && !IsPending(*c)) return c->template As<T>();
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
        if (c->template Is<T>() && !IsPending(*c)) out.push_back(c->template As<T>());
    return out;
}

}  // namespace rt
