/*
 * Stands in for Java classes and objects by running C++ functions found by name. Registration
 * fills the maps under a mutex; a call looks its function up under the same mutex, copies it,
 * releases the lock and runs the copy through Run, which rethrows standard exceptions as
 * JavaException. A failed lookup throws JavaException with the matching Java error name in its
 * text.
 */
#include "runtime/java/DesktopJavaBackend.h"

#include <exception>

namespace rt::java {
namespace {

// Implementations may fail with any exception; the caller sees a bridge failure either way.
template <class Fn>
JavaValue Run(Fn&& fn) {
    try {
        return fn();
    } catch (const JavaException&) {
        // JavaException is itself a std::exception, so without this handler the next one would
        // wrap it and put a second Java class name before its text.
        throw;
    } catch (const std::exception& e) {
        throw JavaException(std::string("java.lang.RuntimeException: ") + e.what());
    }
}

}  // namespace

void DesktopJavaBackend::RegisterStatic(std::string className, std::string method, Method fn) {
    std::lock_guard lock(mutex_);
    // The first registration creates the class entry, so a class counts as present once it has one
    // method or field. Registering the same name again replaces the function.
    classes_[std::move(className)].methods.insert_or_assign(std::move(method), std::move(fn));
}

void DesktopJavaBackend::RegisterStaticField(std::string className, std::string field,
                                             Field getter) {
    std::lock_guard lock(mutex_);
    classes_[std::move(className)].fields.insert_or_assign(std::move(field), std::move(getter));
}

void DesktopJavaBackend::RemoveClass(std::string_view className) {
    std::lock_guard lock(mutex_);
    // An unknown class is ignored. A call that has already copied its function still runs to the
    // end.
    if (auto it = classes_.find(className); it != classes_.end()) classes_.erase(it);
}

void DesktopJavaBackend::Clear() {
    std::lock_guard lock(mutex_);
    classes_.clear();
}

bool DesktopJavaBackend::HasClass(std::string_view className) const {
    std::lock_guard lock(mutex_);
    return classes_.find(className) != classes_.end();
}

JavaValue DesktopJavaBackend::CallStatic(std::string_view className, std::string_view method,
                                         const JavaArgs& args) {
    // The copy outlives the lock: the function can register, remove or call again without
    // deadlocking on the non-recursive mutex, and a concurrent removal cannot destroy it while it
    // runs.
    Method fn;
    {
        std::lock_guard lock(mutex_);
        auto c = classes_.find(className);
        if (c == classes_.end())
            throw JavaException("java.lang.ClassNotFoundException: " + std::string(className));
        auto m = c->second.methods.find(method);
        if (m == c->second.methods.end())
            throw JavaException("java.lang.NoSuchMethodError: no static method " +
                                std::string(method) + " in class " + std::string(className));
        fn = m->second;
    }
    return Run([&] { return fn(args); });
}

JavaValue DesktopJavaBackend::GetStatic(std::string_view className, std::string_view field) {
    Field fn;
    {
        std::lock_guard lock(mutex_);
        auto c = classes_.find(className);
        if (c == classes_.end())
            throw JavaException("java.lang.ClassNotFoundException: " + std::string(className));
        auto f = c->second.fields.find(field);
        if (f == c->second.fields.end())
            throw JavaException("java.lang.NoSuchFieldError: no static field " +
                                std::string(field) + " in class " + std::string(className));
        fn = f->second;
    }
    // The getter runs on every read; no result is stored.
    return Run([&] { return fn(); });
}

NativeJavaObject& NativeJavaObject::Define(std::string name, Method fn) {
    std::lock_guard lock(mutex_);
    methods_.insert_or_assign(std::move(name), std::move(fn));
    // Returns the object itself so that definitions can be chained.
    return *this;
}

JavaValue NativeJavaObject::CallMethod(std::string_view method, const JavaArgs& args) {
    Method fn;
    {
        std::lock_guard lock(mutex_);
        auto m = methods_.find(method);
        if (m == methods_.end())
            throw JavaException("java.lang.NoSuchMethodError: no method " + std::string(method) +
                                " in class " + className_);
        fn = m->second;
    }
    return Run([&] { return fn(args); });
}

}  // namespace rt::java
