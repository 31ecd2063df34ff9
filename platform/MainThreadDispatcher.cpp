#include "platform/MainThreadDispatcher.h"

#include <memory>

#include "runtime/log/Log.h"

namespace VexaGames::Thread {
namespace {

rt::Routine RunThenEndNextFrame(std::function<void()> action) {
    action();
    co_await rt::NextFrame{};
}

}  // namespace

void DispatchQueue::Enqueue(std::function<void()> action) {
    if (!action) return;
    queue_.Enqueue([this, action = std::move(action)]() mutable {
        host_->StartRoutine(RunThenEndNextFrame(std::move(action)));
    });
}

void DispatchQueue::Enqueue(rt::Routine routine) {
    // std::function needs a copyable callable; the routine itself is move-only.
    auto held = std::make_shared<rt::Routine>(std::move(routine));
    queue_.Enqueue([this, held] { host_->StartRoutine(std::move(*held)); });
}

void DispatchQueue::Drain(rt::Component& host) {
    host_ = &host;
    // MainThreadQueue hands out one batch per call; keep going until what the actions
    // queued themselves has run too.
    while (queue_.Size() > 0) queue_.Drain();
    host_ = nullptr;
}

DispatchQueue& MainThreadDispatcher::Queue() {
    static auto* queue = new DispatchQueue;  // callbacks may still arrive during exit
    return *queue;
}

}  // namespace VexaGames::Thread

namespace vexa {

VexaGames::Thread::DispatchQueue& MainThreadDispatcher::Queue() {
    static auto* queue = new VexaGames::Thread::DispatchQueue;
    return *queue;
}

}  // namespace vexa
