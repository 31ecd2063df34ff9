/*
 * Sends static Java calls to one process-wide backend kept in a mutex-guarded slot. JavaClass
 * fetches the backend anew for each call, and the singleton and activity lookups build on those
 * calls.
 */
#include "runtime/java/JavaBridge.h"

#include <mutex>

namespace rt::java {
namespace {

struct BackendSlot {
    std::mutex mutex;
    std::shared_ptr<JavaBackend> backend;
};

BackendSlot& Slot() {
    // Built on first use, so it is ready even for callers that run during static initialisation.
    static BackendSlot slot;
    return slot;
}

}  // namespace

void JavaBridge::SetBackend(std::shared_ptr<JavaBackend> backend) {
    BackendSlot& s = Slot();
    std::lock_guard lock(s.mutex);
    s.backend = std::move(backend);
}

std::shared_ptr<JavaBackend> JavaBridge::Backend() {
    BackendSlot& s = Slot();
    std::lock_guard lock(s.mutex);
    // The returned shared_ptr keeps the backend alive through a call even if SetBackend replaces
    // it meanwhile.
    return s.backend;
}

JavaValue JavaClass::CallStaticMethod(std::string_view method, const JavaArgs& args) const {
    auto backend = JavaBridge::Backend();
    // Having no backend looks like a missing class, so the same catch handles both.
    if (!backend) throw JavaException("java.lang.ClassNotFoundException: " + name_);
    return backend->CallStatic(name_, method, args);
}

JavaValue JavaClass::GetStaticField(std::string_view field) const {
    auto backend = JavaBridge::Backend();
    if (!backend) throw JavaException("java.lang.ClassNotFoundException: " + name_);
    return backend->GetStatic(name_, field);
}

JavaObjectPtr JavaClass::GetInstance(std::string_view accessor) const {
    JavaObjectPtr instance = CallStatic<JavaObjectPtr>(accessor);
    // A null object converts without error, so it has to be caught here before callers dereference
    // it.
    if (!instance)
        throw JavaException("java.lang.NullPointerException: " + name_ + "." +
                            std::string(accessor) + "() returned null");
    return instance;
}

std::string_view ActivityClass() {
    return BRIMO_ACTIVITY_CLASS;
}

JavaObjectPtr CurrentActivity() {
    auto activity =
        JavaClass(std::string(ActivityClass())).GetStatic<JavaObjectPtr>(kActivityField);
    if (!activity) throw JavaException("java.lang.NullPointerException: no current activity");
    return activity;
}

}  // namespace rt::java
