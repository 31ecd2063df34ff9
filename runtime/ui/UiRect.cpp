/*
 * Turns anchors, pivot and sizeDelta into a rect and a transform position, and reads a moved
 * transform back into anchor terms. Setters of anchors, pivot, size and offsets keep one order:
 * AdoptExternalChange takes in a direct move, the fields change, then Write updates the transform.
 * Sizes come down from the parent through rect(), positions through AnchorReference, both using
 * caches checked against the scene's revision counters.
 */
#include "runtime/ui/UiRect.h"

#include <vector>

#include "runtime/core/Scene.h"
#include "runtime/core/SceneObject.h"
#include "runtime/core/Template.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/LayoutGroup.h"

namespace rt {
namespace {

Vec2 Mul(Vec2 a, Vec2 b) {
    return {a.x * b.x, a.y * b.y};
}

}  // namespace

const UiRect::Links& UiRect::links() const {
    const std::uint64_t revision = object().scene().hierarchyRevision();
    // One revision check covers all three links, so the pointers are good only as long as every
    // hierarchy change moves the revision.
    if (links_.revision == revision) return links_;
    SceneObject* p = object().parent();
    links_.parentRect = p ? p->GetComponent<UiRect>() : nullptr;
    links_.canvas = object().GetComponentAbove<Canvas>();
    const Canvas* own = GetComponent<Canvas>();
    links_.drivenByCanvas = own && own->isRootCanvas();
    links_.revision = revision;
    return links_;
}

template <class V>
void UiRect::Assign(V& field, V value) {
    // An equal value leaves the layout revision alone, because moving it makes every rect in the
    // scene compute again on its next call.
    if (field == value) return;
    field = value;
    NoteLayoutChange();
}

UiRect* UiRect::parentRect() const {
    return links().parentRect;
}

Canvas* UiRect::canvas() const {
    return links().canvas;
}

Canvas* UiRect::rootCanvas() const {
    Canvas* c = canvas();
    return c ? c->rootCanvas() : nullptr;
}

bool UiRect::IsDrivenByCanvas() const {
    return links().drivenByCanvas;
}

Rect UiRect::rect() const {
    const std::uint64_t revision = object().scene().layoutRevision();
    if (rectRevision_ == revision) return rect_;
    Vec2 size = sizeDelta_;
    // A rect driven by a root canvas takes sizeDelta alone. Otherwise, with a parent 1080 wide,
    // anchors 0 to 1 and sizeDelta -40, the width is 1040, and pivot 0.5 puts the left edge at
    // -520.
    if (!IsDrivenByCanvas())
        if (UiRect* p = parentRect())
            size = size + Mul(anchorMax_ - anchorMin_, p->rect().size());
    rect_ = {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
    rectRevision_ = revision;
    return rect_;
}

// Gives the point in the parent's space that anchoredPosition counts from. With a parent spanning
// -540 to 540, anchors 0 and 1 and pivot 0.25, x is -270.
Vec2 UiRect::AnchorReference() const {
    UiRect* p = parentRect();
    if (!p) return {};
    const Rect pr = p->rect();
    return pr.position() + Mul(pr.size(), anchorMin_ + Mul(anchorMax_ - anchorMin_, pivot_));
}

Vec2 UiRect::anchoredPosition() const {
    const Vec2 cur = transform().localPosition().xy();
    if (adoptOnFirstRefresh_) return cur - AnchorReference();
    // The reference saved at the last write is subtracted, not the current one, so a parent
    // resized in between isn't mistaken for a move of this object.
    if (hasWritten_ && cur != written_) return cur - writtenReference_;
    return anchoredPosition_;
}

// Has to come before a setter changes anchors or pivot, since a first adoption measures against
// the current ones, and before Write, which overwrites the moved position.
void UiRect::AdoptExternalChange() {
    anchoredPosition_ = anchoredPosition();
    adoptOnFirstRefresh_ = false;
}

void UiRect::Write() {
    if (IsDrivenByCanvas()) return;
    const Vec2 ref = AnchorReference();
    const Vec2 local = ref + anchoredPosition_;
    const Vec3 old = transform().localPosition();
    transform().SetLocalPosition({local.x, local.y, old.z});
    written_ = local;
    writtenReference_ = ref;
    hasWritten_ = true;
}

void UiRect::Refresh() {
    AdoptExternalChange();
    Write();
}

void UiRect::RefreshChain() const {
    std::vector<SceneObject*> chain;
    for (SceneObject* o = &object(); o; o = o->parent()) chain.push_back(o);
    if (Canvas* root = rootCanvas()) root->UpdateRootPlacement();
    // Parents go first, as each rect reads its parent's size. This object's own layout group is
    // skipped; only active, enabled ones above it run.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        SceneObject* o = *it;
        if (auto* r = o->GetComponent<UiRect>()) r->Refresh();
        if (o != &object() && o->activeInTree())
            if (auto* g = o->GetComponent<LayoutGroup>(); g && g->enabled()) g->SetLayout();
    }
}

void UiRect::SetAnchorMin(Vec2 v) {
    AdoptExternalChange();
    Assign(anchorMin_, v);
    Write();
}

void UiRect::SetAnchorMax(Vec2 v) {
    AdoptExternalChange();
    Assign(anchorMax_, v);
    Write();
}

void UiRect::SetAnchors(Vec2 min, Vec2 max) {
    AdoptExternalChange();
    Assign(anchorMin_, min);
    Assign(anchorMax_, max);
    Write();
}

void UiRect::SetPivot(Vec2 v) {
    AdoptExternalChange();
    Assign(pivot_, v);
    Write();
}

// Needs no adoption: the new value replaces whatever position the transform held.
void UiRect::SetAnchoredPosition(Vec2 v) {
    adoptOnFirstRefresh_ = false;
    anchoredPosition_ = v;
    Write();
}

void UiRect::SetSizeDelta(Vec2 v) {
    AdoptExternalChange();
    Assign(sizeDelta_, v);
    Write();
}

Vec2 UiRect::offsetMin() const {
    return anchoredPosition() - Mul(sizeDelta_, pivot_);
}

Vec2 UiRect::offsetMax() const {
    return anchoredPosition() + Mul(sizeDelta_, Vec2{1, 1} - pivot_);
}

// Moves the lower-left corner and holds the upper-right one. From offsets -50 and 50 with pivot
// 0.5, setting -30 gives delta 20, sizeDelta 80 and anchoredPosition 10, so the upper offset is
// still 50.
void UiRect::SetOffsetMin(Vec2 v) {
    const Vec2 delta = v - offsetMin();
    AdoptExternalChange();
    Assign(sizeDelta_, sizeDelta_ - delta);
    anchoredPosition_ = anchoredPosition_ + Mul(delta, Vec2{1, 1} - pivot_);
    Write();
}

void UiRect::SetOffsetMax(Vec2 v) {
    const Vec2 delta = v - offsetMax();
    AdoptExternalChange();
    Assign(sizeDelta_, sizeDelta_ + delta);
    anchoredPosition_ = anchoredPosition_ + Mul(delta, pivot_);
    Write();
}

// Solves rect()'s size sum for sizeDelta: 600 wide in a 1080 parent with anchors 0 to 1 stores
// -480.
void UiRect::SetSizeWithCurrentAnchors(Axis axis, float size) {
    UiRect* p = parentRect();
    const Vec2 parentSize = p ? p->rect().size() : Vec2{};
    Vec2 d = sizeDelta_;
    if (axis == Axis::Horizontal)
        d.x = size - parentSize.x * (anchorMax_.x - anchorMin_.x);
    else
        d.y = size - parentSize.y * (anchorMax_.y - anchorMin_.y);
    SetSizeDelta(d);
}

Vec3 UiRect::LocalToWorld(Vec2 local) const {
    return transform().LocalToWorld({local.x, local.y, 0});
}

std::array<Vec3, 4> UiRect::GetWorldCorners() const {
    RefreshChain();
    const Rect r = rect();
    return {LocalToWorld({r.xMin(), r.yMin()}), LocalToWorld({r.xMin(), r.yMax()}),
            LocalToWorld({r.xMax(), r.yMax()}), LocalToWorld({r.xMax(), r.yMin()})};
}

Vec2 UiRect::WorldToScreen(Vec3 world) const {
    Canvas* root = rootCanvas();
    return root ? root->WorldToScreen(world) : world.xy();
}

bool UiRect::ScreenToLocal(Vec2 screen, Vec2& local, bool refresh) const {
    Canvas* root = rootCanvas();
    if (!root) return false;
    if (refresh) RefreshChain();
    const Vec3 s = transform().worldScale();
    if (s.x == 0 || s.y == 0) return false;
    local = transform().WorldToLocal(root->ScreenToWorld(screen)).xy();
    return true;
}

bool UiRect::ContainsScreenPoint(Vec2 screen, bool refresh) const {
    Vec2 local;
    return ScreenToLocal(screen, local, refresh) && rect().Contains(local);
}

Vec2 UiRect::ScreenCenter() const {
    RefreshChain();
    return WorldToScreen(LocalToWorld(rect().center()));
}

void UiRect::Deserialize(const TemplateProps& p) {
    anchorMin_ = p.GetVec2("anchorMin", anchorMin_);
    anchorMax_ = p.GetVec2("anchorMax", anchorMax_);
    pivot_ = p.GetVec2("pivot", pivot_);
    sizeDelta_ = p.GetVec2("sizeDelta", sizeDelta_);
    anchoredPosition_ = p.GetVec2("anchoredPosition", transform().localPosition().xy());
    // Keeps the first refresh from replacing the position just read with one derived from the
    // transform.
    adoptOnFirstRefresh_ = false;
    NoteLayoutChange();
}

void UiRect::OnCreate() {
    transform().Watch();
    NoteLayoutChange();
    Refresh();
}

}  // namespace rt
