/*
 * Carries text messages from any thread to receivers that components registered on the main
 * thread. Send stamps a message with the current generation and queues a closure; Deliver drains
 * the queue, and each closure whose stamp is still current picks one target object and calls its
 * receivers. The registrations have no lock, so only the main thread may touch them.
 */
#include "runtime/java/JavaMessages.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

#include "runtime/core/Component.h"
#include "runtime/core/Ref.h"
#include "runtime/log/Log.h"
#include "runtime/thread/MainThreadQueue.h"

namespace rt::java {
namespace {

struct Registration {
    Ref<Component> component;
    // Only compared by address in Unregister, never dereferenced, so it matches whether or not
    // `component` still resolves.
    const Component* key = nullptr;
    std::string method;
    JavaMessages::Receiver receiver;
};

struct State {
    std::vector<Registration> registrations;  // main thread only
    MainThreadQueue queue;
    std::atomic<std::uint64_t> generation{0};  // messages of an older one were dropped
};

State& Shared() {
    static auto* state = new State;  // threads may still send during exit
    return *state;
}

void Prune(std::vector<Registration>& regs) {
    std::erase_if(regs, [](const Registration& r) { return !r.component; });
}

void DeliverOne(const std::string& objectName, const std::string& method,
                const std::string& argument) {
    State& s = Shared();
    // Has to come first: the loops below dereference `component` without checking it.
    Prune(s.registrations);
    const SceneObject* target = nullptr;
    for (const Registration& r : s.registrations) {
        const SceneObject& obj = r.component->object();
        // The earliest registration with an active object of this name decides the target,
        // whatever its method. If two active objects are named "Hud", only the first is tried,
        // even when just the second handles the method.
        if (obj.name() == objectName && obj.activeInTree()) {
            target = &obj;
            break;
        }
    }
    if (!target) {
        Log::Warning("SendMessage: object " + objectName + " not found!");
        return;
    }
    // Receivers may register or unregister while they run; call a snapshot.
    std::vector<JavaMessages::Receiver> calls;
    for (const Registration& r : s.registrations)
        if (&r.component->object() == target && r.method == method) calls.push_back(r.receiver);
    if (calls.empty()) {
        Log::Warning("SendMessage " + method + " has no receiver!");
        return;
    }
    for (auto& call : calls) call(argument);
}

}  // namespace

void JavaMessages::Register(Component& component, std::string method, Receiver receiver) {
    // Duplicates are kept: registering the same receiver twice makes it run twice per message.
    Shared().registrations.push_back(
        {Ref<Component>(&component), &component, std::move(method), std::move(receiver)});
}

void JavaMessages::Unregister(const Component& component) {
    std::erase_if(Shared().registrations,
                  [&](const Registration& r) { return r.key == &component; });
}

void JavaMessages::Send(std::string objectName, std::string method, std::string argument) {
    State& s = Shared();
    s.queue.Enqueue([n = std::move(objectName), m = std::move(method), a = std::move(argument),
                     g = s.generation.load()] {
        if (g == Shared().generation.load()) DeliverOne(n, m, a);
    });
}

std::size_t JavaMessages::Deliver() {
    return Shared().queue.Drain();
}

void JavaMessages::Reset() {
    State& s = Shared();
    s.registrations.clear();
    // Queued closures stay in the queue but turn into no-ops: one stamped 0 finds the generation
    // at 1 and delivers nothing.
    ++s.generation;
}

}  // namespace rt::java
