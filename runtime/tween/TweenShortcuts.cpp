/*
 * Builds tweens that move, scale and turn a transform. Value tweens work through a pair of small
 * lambdas: the getter supplies the start value and the setter receives each new one. Each tween is
 * bound to the transform's scene object before its handle is returned, which is what the raw
 * pointers in the lambdas rely on. Single-axis moves share one helper, while a path has a core of
 * its own that is handed to the engine here.
 */
#include "runtime/tween/TweenShortcuts.h"

#include <memory>
#include <utility>

#include "runtime/core/SceneObject.h"
#include "runtime/core/Transform.h"
#include "runtime/tween/TweenEngine.h"
#include "runtime/tween/detail/PathTweenCore.h"
#include "runtime/tween/detail/ValueTweenCore.h"

namespace rt {
namespace {

// The lambdas keep a raw Transform*: the tween is bound to its object and killed before it
// could touch a destroyed one. They are the tween's own getter and setter types, so an
// update writes the transform without a std::function in between.
Tween Bound(Transform& t, Tween tween) {
    // SetOwner() does nothing on an empty handle, so a tween that could not be made passes through
    // unchanged.
    return tween.SetOwner(&t.object());
}

// One axis of the world or local position; the other axes stay free for other tweens.
Tween AxisMove(Transform& transform, int axis, bool local, float endValue, float duration) {
    Transform* t = &transform;
    auto get = [t, local] { return local ? t->localPosition() : t->position(); };
    return Bound(transform, detail::MakeValueTween<float>(
                                [get, axis] { return axis == 0 ? get().x : get().y; },
                                [t, get, axis, local](float v) {
                                    // Reads the whole position afresh on each update and replaces
                                    // one axis, so what another tween wrote to the other axis
                                    // survives. With y at 3 by now, an x of 5 writes (5, 3) and
                                    // leaves z as it was.
                                    Vec3 p = get();
                                    (axis == 0 ? p.x : p.y) = v;
                                    if (local)
                                        t->SetLocalPosition(p);
                                    else
                                        t->SetPosition(p);
                                },
                                endValue, duration));
}

}  // namespace

Tween MoveTo(Transform& transform, Vec3 endValue, float duration) {
    Transform* t = &transform;
    // Writes all axes at once, so it overrides a single-axis move of the same transform that
    // updates before it in the pass.
    return Bound(transform, detail::MakeValueTween<Vec3>([t] { return t->position(); },
                                                         [t](Vec3 v) { t->SetPosition(v); },
                                                         endValue, duration));
}

Tween MoveXTo(Transform& transform, float endValue, float duration) {
    return AxisMove(transform, 0, false, endValue, duration);
}

Tween MoveYTo(Transform& transform, float endValue, float duration) {
    return AxisMove(transform, 1, false, endValue, duration);
}

Tween LocalMoveTo(Transform& transform, Vec3 endValue, float duration) {
    Transform* t = &transform;
    return Bound(transform, detail::MakeValueTween<Vec3>([t] { return t->localPosition(); },
                                                         [t](Vec3 v) { t->SetLocalPosition(v); },
                                                         endValue, duration));
}

Tween LocalMoveXTo(Transform& transform, float endValue, float duration) {
    return AxisMove(transform, 0, true, endValue, duration);
}

Tween LocalMoveYTo(Transform& transform, float endValue, float duration) {
    return AxisMove(transform, 1, true, endValue, duration);
}

Tween ScaleTo(Transform& transform, Vec3 endValue, float duration) {
    Transform* t = &transform;
    return Bound(transform, detail::MakeValueTween<Vec3>([t] { return t->localScale(); },
                                                         [t](Vec3 v) { t->SetLocalScale(v); },
                                                         endValue, duration));
}

Tween ScaleTo(Transform& transform, float endValue, float duration) {
    // Sets z along with x and y, so a differing z scale is not kept.
    return ScaleTo(transform, Vec3{endValue, endValue, endValue}, duration);
}

Tween RotateTo(Transform& transform, float endDegrees, float duration) {
    Transform* t = &transform;
    // Degrees are tweened as a plain number, with no search for the shorter way: from a reading of
    // 350 to an end of 10 it turns back through 340 degrees.
    return Bound(transform, detail::MakeValueTween<float>([t] { return t->rotation(); },
                                                          [t](float d) { t->SetRotation(d); },
                                                          endDegrees, duration));
}

Tween LocalRotateTo(Transform& transform, float endDegrees, float duration) {
    Transform* t = &transform;
    return Bound(transform, detail::MakeValueTween<float>([t] { return t->localRotation(); },
                                                          [t](float d) { t->SetLocalRotation(d); },
                                                          endDegrees, duration));
}

Tween PathTo(Transform& transform, std::vector<Vec3> points, float duration, PathType type) {
    TweenEngine* engine = TweenEngine::ForNewTween();
    // Returns an empty handle, on which later settings and controls are no-ops, before any core is
    // built.
    if (!engine) return {};
    auto core =
        std::make_shared<detail::PathTweenCore>(transform, std::move(points), type, duration);
    // The engine gets its share before core is moved into the handle below. Binding after Add() is
    // still in time, because Add() only queues the tween for a later pass.
    engine->Add(core);
    return Bound(transform, Tween(std::move(core)));
}

int KillTweens(Transform& transform, bool complete) {
    // Matches by scene object rather than by transform, so tweens bound to that object by hand
    // with SetOwner() are killed as well.
    return Tweens::Kill(&transform.object(), complete);
}

}  // namespace rt
