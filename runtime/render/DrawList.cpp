/*
 * Keeps the registered drawables and paints them one pass at a time. An entry and its drawable's
 * list_ pointer are kept in step by Add, Remove and both destructors, so either side may be
 * destroyed first. A frame runs from DrawFrame through Draw to DrawPassTo, which takes a fresh
 * snapshot from Sorted, publishes it in drawing_ and walks it, while Remove blanks slots in that
 * snapshot. Sorting is redone on each call, so a changed layer, order or group takes effect
 * without registering again.
 */
#include "runtime/render/DrawList.h"

#include <algorithm>
#include <compare>
#include <tuple>

#include "runtime/app/Engine.h"
#include "runtime/core/EraseNewest.h"
#include "runtime/render/Camera.h"
#include "runtime/render/DrawGroup.h"
#include "runtime/render/Renderer.h"
#include "runtime/render/SortingLayer.h"

namespace rt {
namespace {
std::uint64_t nextSequence = 1;
}  // namespace

std::uint64_t NextDrawSequence() {
    return nextSequence++;
}

Drawable::Drawable() : sequence_(NextDrawSequence()) {}

// Removal compares addresses and calls no virtual method, which matters because the derived part
// is already gone here.
Drawable::~Drawable() {
    Unregister();
}

void Drawable::Unregister() {
    if (list_) list_->Remove(*this);
}

DrawList::~DrawList() {
    for (Entry& e : entries_) e.drawable->list_ = nullptr;
}

DrawList& DrawList::Main() {
    if (Engine* e = Engine::Current()) return e->drawList();
    static auto* detached = new DrawList;  // leaked: drawables in static storage may outlive it
    return *detached;
}

void DrawList::Add(Drawable& drawable, DrawPass pass) {
    if (drawable.list_ && drawable.list_ != this) drawable.list_->Remove(drawable);
    // A drawable is listed here exactly when its list_ says so: only then is there an entry
    // to find.
    if (drawable.list_ == this) {
        for (Entry& e : entries_)
            if (e.drawable == &drawable) {
                e.pass = pass;
                return;
            }
    }
    entries_.push_back({&drawable, pass});
    drawable.list_ = this;
}

void DrawList::Remove(Drawable& drawable) {
    if (drawable.list_ != this) return;
    EraseNewest(entries_, [&](const Entry& e) { return e.drawable == &drawable; });  // listed once
    drawable.list_ = nullptr;
    // A drawable removed while a pass runs must not be drawn from that pass's snapshot.
    if (drawing_)
        std::replace(drawing_->begin(), drawing_->end(), &drawable,
                     static_cast<Drawable*>(nullptr));
}

bool DrawList::Contains(const Drawable& drawable) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return e.drawable == &drawable; });
}

std::vector<Drawable*> DrawList::Sorted(DrawPass pass) const {
    struct Key {
        // Declaration order is comparison order. seq settles ties, which std::sort by itself would
        // leave in unspecified order.
        int layer, order;
        std::uint64_t seq;
        auto operator<=>(const Key&) const = default;
    };
    struct Keyed {
        Key unit, own;  // a drawable outside any group is a unit of its own
        Drawable* d;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(entries_.size());
    for (const Entry& e : entries_) {
        if (e.pass != pass) continue;
        const Drawable& d = *e.drawable;
        const Key own{SortingLayer::GetLayerValueFromID(d.DrawLayerID()), d.DrawOrder(),
                      d.drawSequence()};
        const DrawGroup* group = d.drawGroup();
        // Comparing unit before own keeps a group together. With a group at order 5 whose members
        // have orders 1 and 9, both members land between ungrouped drawables of orders 4 and 6 on
        // the same layer.
        const Key unit = group ? Key{SortingLayer::GetLayerValueFromID(group->layerID()),
                                     group->order(), group->drawSequence()}
                               : own;
        keyed.push_back({unit, own, e.drawable});
    }
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        return std::tie(a.unit, a.own) < std::tie(b.unit, b.own);
    });
    std::vector<Drawable*> out;
    out.reserve(keyed.size());
    for (const Keyed& k : keyed) out.push_back(k.d);
    return out;
}

void DrawList::DrawPassTo(DrawPass pass, const DrawContext& ctx) const {
    std::vector<Drawable*> order = Sorted(pass);
    auto* outer = drawing_;
    // The loop walks the snapshot, not entries_, so a Draw call may change the list: additions
    // wait for the next sort, and removals leave a null that is skipped.
    drawing_ = &order;
    for (Drawable* d : order)
        if (d && d->IsDrawn()) d->Draw(ctx);
    drawing_ = outer;
}

void DrawList::Draw(Renderer& renderer, const Camera* camera) const {
    DrawContext ctx{renderer, camera, renderer.width(), renderer.height()};
    if (camera) DrawPassTo(DrawPass::World, ctx);
    DrawPassTo(DrawPass::Overlay, ctx);
}

void DrawList::DrawFrame(Renderer& renderer) const {
    const Camera* camera = Camera::main();
    renderer.Begin(camera ? camera->backgroundColor() : Color::Black());
    Draw(renderer, camera);
    renderer.End();
}

}  // namespace rt
