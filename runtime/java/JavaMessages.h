#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "runtime/app/EngineSystem.h"

namespace rt {
class Component;
}

namespace rt::java {

/// Messages from the Java side to named scene objects: an object name, a method name and one string
/// argument. Sending is allowed from any thread; delivery happens on the main thread, once a frame,
/// to every component of the first active object of that name that registered a receiver for the
/// method.
class JavaMessages {
  public:
    using Receiver = std::function<void(const std::string& argument)>;

    /// Makes `component` take `method` messages addressed to its scene object's name. Main
    /// thread only; the registration ends when the component is destroyed.
    static void Register(Component& component, std::string method, Receiver receiver);
    static void Unregister(const Component& component);

    /// Queues a message; any thread.
    static void Send(std::string objectName, std::string method, std::string argument);

    /// Delivers the messages queued so far (messages sent meanwhile wait for the next call).
    /// A message nobody takes is logged as a warning. Returns the number delivered or dropped.
    static std::size_t Deliver();

    /// Drops every registration and queued message (tests, shutdown).
    static void Reset();
};

/// Delivers Java messages at the start of every frame.
class JavaMessageSystem : public EngineSystem {
  public:
    void OnBeginFrame() override { JavaMessages::Deliver(); }
};

}  // namespace rt::java
