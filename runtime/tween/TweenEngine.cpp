/*
 * Plays tweens in two passes, one per frame and one per fixed step, each with its own list. A new
 * tween waits in pending_ until a pass of its kind takes it over; the pass advances its list in
 * order and then sorts out entries that were killed, nested or moved to the other kind of clock.
 * Callbacks may add or kill tweens meanwhile, so a killed entry keeps its place until then and is
 * released through dropped_.
 */
#include "runtime/tween/TweenEngine.h"

#include <exception>

#include "runtime/app/Engine.h"
#include "runtime/log/Log.h"
#include "runtime/tween/detail/TweenCore.h"

namespace rt {

TweenEngine::TweenEngine() = default;

TweenEngine::~TweenEngine() {
    // Kills everything before releasing anything, so that a destructor run by Release() finds no
    // tween in these lists still live.
    for (List* list : {&pending_, &frame_, &fixed_})
        for (auto& t : *list)
            if (t) t->KillSilently();
    for (List* list : {&pending_, &frame_, &fixed_, &dropped_})
        for (auto& t : *list)
            if (t && !t->parent()) t->Release();
}

TweenEngine* TweenEngine::Current() {
    Engine* e = Engine::Current();
    return e ? e->tweens() : nullptr;
}

TweenEngine* TweenEngine::ForNewTween() {
    TweenEngine* engine = Current();
    if (!engine) Log::Error("a tween was made with no tween engine running; it does nothing");
    return engine;
}

TweenEngine::Pass TweenEngine::PassOf(const detail::TweenCore& t) {
    return t.clock() == TweenClock::FixedStep ? Pass::Fixed : Pass::Frame;
}

// The clock is not read here but when a pass takes the tween, so settings chained after creation,
// such as RunOn(), still decide which pass it joins.
void TweenEngine::Add(std::shared_ptr<detail::TweenCore> tween) {
    if (tween) pending_.push_back(std::move(tween));
}

void TweenEngine::OnFixedStep(float fixedDelta) {
    Run(fixed_, Pass::Fixed, fixedDelta, fixedDelta);
}

void TweenEngine::OnFrame(float delta, float unscaledDelta) {
    Run(frame_, Pass::Frame, delta, unscaledDelta);
}

// Closes the gaps in place and keeps creation order. With a killed, a fixed-step and a frame tween
// pending, a frame pass drops the first, moves the second to index 0, takes the third and shrinks
// pending_ to one entry.
void TweenEngine::TakePending(List& live, Pass pass) {
    std::size_t keep = 0;
    for (std::size_t i = 0; i < pending_.size(); ++i) {
        auto& t = pending_[i];
        if (t->killed()) {
            dropped_.push_back(std::move(t));
        } else if (t->parent()) {
            t.reset();  // its sequence owns it now
        } else if (PassOf(*t) == pass) {
            live.push_back(std::move(t));
        } else if (keep != i) {
            pending_[keep++] = std::move(t);
        } else {
            ++keep;
        }
    }
    pending_.resize(keep);
}

void TweenEngine::Run(List& live, Pass pass, double scaled, double unscaled) {
    TakePending(live, pass);
    bool dirty = false;
    // Only the tweens present now: new ones wait in pending_ for the next pass, and nothing
    // removes entries from `live` until the pass is over.
    const std::size_t n = live.size();
    for (std::size_t i = 0; i < n; ++i) {
        detail::TweenCore& t = *live[i];
        // A callback run earlier in this pass may have killed this tween, nested it in a sequence
        // or changed its clock.
        if (t.killed() || t.parent() || PassOf(t) != pass) {
            dirty = true;
            continue;
        }
        // Tested before playing(), so that a paused tween whose target is gone is removed too.
        if (t.TargetDead()) {
            t.KillSilently();
            dirty = true;
            continue;
        }
        if (!t.playing()) continue;
        // An exception ends only the tween that threw; the rest of the list still advances.
        try {
            t.Advance(t.clock() == TweenClock::Real ? unscaled : scaled);
        } catch (const std::exception& e) {
            Log::Exception(e.what(), "in a tween's setter or callback");
            t.KillSilently();
        } catch (...) {
            Log::Exception("unknown exception", "in a tween's setter or callback");
            t.KillSilently();
        }
        if (t.killed()) dirty = true;
    }
    if (dirty) Compact(live, pass);
    // Needed even when nothing is dirty, as TakePending() may have dropped tweens.
    ReleaseDropped();
}

void TweenEngine::Compact(List& live, Pass pass) {
    std::size_t keep = 0;
    for (std::size_t i = 0; i < live.size(); ++i) {
        auto& t = live[i];
        if (t->killed()) {
            dropped_.push_back(std::move(t));
        } else if (t->parent()) {
            t.reset();
        } else if (PassOf(*t) != pass) {
            pending_.push_back(std::move(t));  // its update type changed
        } else if (keep != i) {
            live[keep++] = std::move(t);
        } else {
            ++keep;
        }
    }
    live.resize(keep);
}

void TweenEngine::ReleaseDropped() {
    // Releasing runs the destructors of captured state, which may reach back into the
    // engine; by now every list is consistent.
    for (std::size_t i = 0; i < dropped_.size(); ++i) dropped_[i]->Release();
    dropped_.clear();
}

template <class Fn>
int TweenEngine::KillWhere(bool complete, Fn&& match) {
    int killed = 0;
    for (List* list : {&frame_, &fixed_, &pending_}) {
        // Tweens made by OnKilled callbacks are left alone.
        const std::size_t n = list->size();
        for (std::size_t i = 0; i < n && i < list->size(); ++i) {
            // The copy keeps the tween at hand while callbacks run by Kill() add new ones, which
            // can reallocate the list.
            std::shared_ptr<detail::TweenCore> t = (*list)[i];
            if (!t || t->killed() || t->parent() || !match(*t)) continue;
            t->Kill(complete);
            ++killed;
        }
    }
    return killed;
}

int TweenEngine::Kill(const Object* target, bool complete) {
    if (!target) return 0;
    return KillWhere(complete, [target](const detail::TweenCore& t) { return t.Binds(target); });
}

int TweenEngine::KillAll(bool complete) {
    return KillWhere(complete, [](const detail::TweenCore&) { return true; });
}

std::size_t TweenEngine::ActiveCount() const {
    std::size_t count = 0;
    // Paused tweens count as well; killed ones still waiting to be removed do not.
    for (const List* list : {&pending_, &frame_, &fixed_})
        for (const auto& t : *list)
            if (t && !t->killed() && !t->parent()) ++count;
    return count;
}

}  // namespace rt
