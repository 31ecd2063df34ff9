#pragma once

#include <cstdint>

#include "runtime/core/Math.h"

namespace rt {

class SceneObject;

/// Position, rotation about the view axis (degrees, counter-clockwise) and scale of a scene
/// object relative to its parent; world values are derived through the parent chain.
class Transform {
  public:
    explicit Transform(SceneObject& owner) : owner_(owner) {}

    SceneObject& object() const { return owner_; }

    Vec3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 p) {
        if (watched_ && p != localPosition_) NoteChange();
        localPosition_ = p;
        ++revision_;
    }
    float localRotation() const { return localRotation_; }
    void SetLocalRotation(float degrees) {
        if (watched_ && degrees != localRotation_) NoteChange();
        localRotation_ = degrees;
        ++revision_;
    }
    Vec3 localScale() const { return localScale_; }
    void SetLocalScale(Vec3 s) {
        if (watched_ && s != localScale_) NoteChange();
        localScale_ = s;
        ++revision_;
    }

    Vec3 position() const;
    void SetPosition(Vec3 world);
    float rotation() const;
    void SetRotation(float worldDegrees);
    /// Product of the scales up the chain (exact for the unrotated hierarchies the game uses).
    Vec3 worldScale() const;

    /// Maps a point from this transform's local space to world space, and back.
    Vec3 LocalToWorld(Vec3 local) const;
    Vec3 WorldToLocal(Vec3 world) const;

    Transform* parent() const;

    /// Makes every change of this transform, and of its parents' (now and after a
    /// re-parenting), known to the scene, which moves its layout or hit revision as far as
    /// the change reaches (Scene::NoteWatchedMove): the user interface and the cameras place
    /// what the layout and the pointer's ray-casts read.
    void Watch();
    bool watched() const { return watched_; }

    /// Moves with every write of the local values (equal or not) and every re-parenting.
    /// While the revisions of a transform and of each parent up the chain stand still, its
    /// world values are what they were: a reader can skip recomputing them.
    std::uint64_t revision() const { return revision_; }

  private:
    friend class SceneObject;
    friend class Scene;
    void NoteChange();
    /// The parent changed: the world values may have, and a watched transform's new parents
    /// are watched too.
    void Reparented();

    SceneObject& owner_;
    Vec3 localPosition_{};
    float localRotation_ = 0;
    Vec3 localScale_{1, 1, 1};
    bool watched_ = false;
    std::uint8_t moveReach_ = 0;       // what a change reaches, as the scene last found
    std::uint64_t moveReachKey_ = 0;   // the scene's key it was found at
    std::uint64_t revision_ = 0;
};

}  // namespace rt
