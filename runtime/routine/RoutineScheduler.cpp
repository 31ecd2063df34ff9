/*
 * Runs coroutines that wait across frames, each bound to a host component. An awaitable records in
 * the shared RoutineState what its routine waits for; RunFrame, RunFixedStep and RunEndOfFrame
 * later look through routines_ and resume those whose wait is over. Starting and waking go through
 * Resume and ending goes through Finish, which destroys the coroutine and wakes a parent waiting
 * on it. Finished states stay in the list, marked done, until Compact or Clear removes them, so
 * loops by index stay valid while routines start and stop others.
 */
#include "runtime/routine/RoutineScheduler.h"

#include <algorithm>

#include "runtime/app/Engine.h"
#include "runtime/core/Component.h"
#include "runtime/log/Log.h"
#include "runtime/time/Time.h"

namespace rt {
namespace {

// Rethrowing is how the stored exception's type is recovered. The pointer must not be null, which
// Resume checks before calling.
std::string Describe(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return ex.what();
    } catch (...) {
        return "unknown exception";
    }
}
}  // namespace

// --- awaitables -----------------------------------------------------------------------------

namespace detail {
void Suspend(Routine::Handle h, WaitKind kind, double until) {
    RoutineState& s = *h.promise().state;
    s.wait = kind;
    s.until = until;
    s.waitFrame = Time::frameNumber();
    // Each kind of pass has its own counter. A routine that waits during fixed step 5 stores 5 and
    // is due once the counter reaches 6, so it cannot run twice in one step.
    if (RoutineScheduler* sch = RoutineScheduler::Current())
        s.waitTick = kind == WaitKind::FixedStep    ? sch->fixedSteps()
                     : kind == WaitKind::EndOfFrame ? sch->endPasses()
                                                    : sch->tick();
}
}  // namespace detail

void Delay::await_suspend(Routine::Handle h) const {
    detail::Suspend(h, detail::WaitKind::Seconds, Time::state().time + seconds);
}

void RealDelay::await_suspend(Routine::Handle h) const {
    detail::Suspend(h, detail::WaitKind::Realtime, Time::state().realtime + seconds);
}

// await_ready has already found the predicate false; from here on RunFrame tests it once a frame
// through Ready.
void Until::await_suspend(Routine::Handle h) const {
    detail::Suspend(h, detail::WaitKind::Until);
    h.promise().state->predicate = predicate;
}

void While::await_suspend(Routine::Handle h) const {
    detail::Suspend(h, detail::WaitKind::Until);
    h.promise().state->predicate = [p = predicate] { return !p(); };
}

// Returning false lets the parent continue at once. That happens when there is no scheduler, in
// which case the child is destroyed without having run, and when StartChild reports nothing left
// to wait for.
bool Routine::await_suspend(Handle parent) {
    RoutineScheduler* sch = RoutineScheduler::Current();
    Handle child = Release();
    if (!sch || !child) {
        if (child) child.destroy();
        return false;
    }
    return sch->StartChild(*parent.promise().state, child);
}

void RoutineHandle::await_suspend(Routine::Handle h) {
    detail::Suspend(h, detail::WaitKind::Child);
    h.promise().state->child = s_;
    // There is room for one parent, so a later awaiter replaces an earlier one; the earlier one is
    // resumed by RunFrame when it sees its child done.
    s_->parent = h.promise().state;
}

// --- scheduler ------------------------------------------------------------------------------

RoutineScheduler::RoutineScheduler(Scene& scene) : scene_(scene) {
    // Brings in the calls to OnComponentDestroyed and OnObjectDeactivated, which stop a host's
    // routines. The destructor uses scene_ too, so the scene must outlive the scheduler.
    scene_.AddObserver(this);
}

RoutineScheduler::~RoutineScheduler() {
    Clear();
    scene_.RemoveObserver(this);
}

RoutineScheduler* RoutineScheduler::Current() {
    Engine* e = Engine::Current();
    return e ? &e->routines() : nullptr;
}

std::size_t RoutineScheduler::ActiveCount() const {
    return std::count_if(routines_.begin(), routines_.end(), [](auto& s) { return !s->done; });
}

std::shared_ptr<detail::RoutineState> RoutineScheduler::Adopt(Component& host, Routine::Handle h) {
    auto s = h.promise().state;
    s->host = &host;
    // Kept beside the reference for comparing identity only; StopAll matches on it and does not go
    // through host.
    s->hostPtr = &host;
    routines_.push_back(s);
    return s;
}

// Takes over the coroutine and runs it right away up to its first wait, so the returned handle may
// already be done. An inactive or dying host gets an empty handle, and the coroutine is destroyed
// unrun.
RoutineHandle RoutineScheduler::Start(Component& host, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return {};
    if (!host.object().activeInTree() || host.IsDestroyPending() || !host.IsAlive()) {
        Log::Error("Routine not started: scene object '" + host.name() + "' is inactive");
        h.destroy();
        return {};
    }
    auto s = Adopt(host, h);
    Resume(s);
    return RoutineHandle(s);
}

bool RoutineScheduler::StartChild(detail::RoutineState& parent, Routine::Handle child) {
    Component* host = parent.host.get();
    if (!host) {
        child.destroy();
        return false;
    }
    auto s = Adopt(*host, child);
    // Waiting on the child is set before it runs, so a child that ends at once resumes nobody.
    Resume(s);
    // s->parent is still unset during this first run, so a child that ends here wakes nobody, and
    // false lets the parent carry on by itself.
    if (s->done) return false;
    parent.wait = detail::WaitKind::Child;
    parent.child = s;
    // Only a reference to the parent came in; its shared pointer is looked up in the list to fill
    // the weak link.
    for (auto& p : routines_)
        if (p.get() == &parent) s->parent = p;
    return true;
}

void RoutineScheduler::Resume(const std::shared_ptr<detail::RoutineState>& s) {
    if (s->done || s->running) return;
    // Cleared before resuming because the coroutine sets these again at its next await; clearing
    // afterwards would erase the new wait.
    s->wait = detail::WaitKind::None;
    s->predicate = nullptr;
    s->child.reset();
    s->running = true;
    s->handle.resume();
    s->running = false;
    // error points into the promise, so it has to be read before Finish destroys the coroutine.
    if (*s->error) {
        Log::Exception(
            Describe(*s->error),
            "in a routine of " + (s->host ? s->host->name() : std::string("a destroyed object")));
        *s->error = nullptr;
        Finish(s);
    } else if (s->handle.done() || s->stopRequested) {
        Finish(s);
    }
}

void RoutineScheduler::Finish(const std::shared_ptr<detail::RoutineState>& s) {
    if (s->done) return;
    if (s->running) {  // stopped from inside itself: freed once it suspends
        s->stopRequested = true;
        return;
    }
    // Set before the destroy, because destructors of the coroutine's locals run there and may call
    // back into Finish, which then returns at once.
    s->done = true;
    s->handle.destroy();
    s->handle = {};
    s->predicate = nullptr;
    s->child.reset();
    // The parent is woken only if it still waits on this very child and its host is alive. This
    // holds for a stopped child as well as one that ended normally.
    if (auto p = s->parent.lock();
        p && !p->done && p->wait == detail::WaitKind::Child && p->child == s) {
        if (p->host) Resume(p);
    }
}

void RoutineScheduler::Stop(const std::shared_ptr<detail::RoutineState>& state) {
    if (state) Finish(state);
}

void RoutineScheduler::StopAll(const Component& host) {
    // The size is read anew each round, since finishing a routine can add others. A waiter on
    // another host is not woken here, but RunFrame finds its child done.
    for (std::size_t i = 0; i < routines_.size(); ++i) {
        auto s = routines_[i];
        if (s->hostPtr == &host && !s->done) {
            s->parent.reset();  // the parent goes too; do not wake it
            Finish(s);
        }
    }
}

void RoutineScheduler::Clear() {
    // Works on a copy because Finish can resume a parent, which may add to routines_.
    for (auto& s : std::vector(routines_)) Finish(s);
    routines_.clear();
}

void RoutineScheduler::OnComponentDestroyed(Component& c) {
    StopAll(c);
}

void RoutineScheduler::OnObjectDeactivated(SceneObject& obj) {
    for (auto& c : obj.components()) StopAll(*c);
}

bool RoutineScheduler::Ready(const detail::RoutineState& s) const {
    using K = detail::WaitKind;
    const Time::State& t = Time::state();
    switch (s.wait) {
        case K::NextFrame:
            return t.frame > s.waitFrame;
        case K::Seconds:
            return t.frame > s.waitFrame && t.time >= s.until;
        case K::Realtime:
            return t.frame > s.waitFrame && t.realtime >= s.until;
        case K::Until:
            return s.predicate && s.predicate();
        default:
            return false;
    }
}

void RoutineScheduler::RunFixedStep() {
    ++fixedSteps_;
    // Routines added during the pass lie beyond n and are left for a later one.
    const std::size_t n = routines_.size();
    for (std::size_t i = 0; i < n; ++i) {
        auto s = routines_[i];
        if (!s->done && !s->running && s->wait == detail::WaitKind::FixedStep &&
            s->waitTick < fixedSteps_)
            Resume(s);
    }
}

void RoutineScheduler::RunFrame() {
    ++tick_;
    const std::size_t n = routines_.size();
    for (std::size_t i = 0; i < n; ++i) {
        // A copy of the pointer, not a reference: resuming may grow routines_ and move its
        // elements.
        auto s = routines_[i];
        if (s->done || s->running) continue;
        if (s->wait == detail::WaitKind::Child && s->child && s->child->done) {
            Resume(s);
            continue;
        }
        bool ready = false;
        try {
            ready = Ready(*s);
        } catch (const std::exception& e) {
            Log::Exception(e.what(), "in a routine's wait condition");
            // A condition that throws would throw again every frame, so its routine is ended.
            Finish(s);
            continue;
        }
        if (ready) Resume(s);
    }
    // Done after the loop, since erasing inside it would shift the indices.
    Compact();
}

void RoutineScheduler::RunEndOfFrame() {
    ++endPasses_;
    const std::size_t n = routines_.size();
    for (std::size_t i = 0; i < n; ++i) {
        auto s = routines_[i];
        if (!s->done && !s->running && s->wait == detail::WaitKind::EndOfFrame &&
            s->waitTick < endPasses_)
            Resume(s);
    }
    Compact();
}

void RoutineScheduler::Compact() {
    std::erase_if(routines_, [](const auto& s) { return s->done; });
}

}  // namespace rt
