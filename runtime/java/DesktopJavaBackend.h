#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "runtime/java/JavaBridge.h"

namespace rt::java {

/// The desktop's "Java side": every (class, method) is a C++ function that the host
/// registered. A class or method nobody registered fails with JavaException, exactly as a
/// phone without that plug-in, so guarded calls take their fall-back. Thread-safe; the
/// function runs outside the registry's lock and may call back into the bridge.
class DesktopJavaBackend : public JavaBackend {
  public:
    using Method = std::function<JavaValue(const JavaArgs&)>;
    using Field = std::function<JavaValue()>;

    void RegisterStatic(std::string className, std::string method, Method fn);
    void RegisterStaticField(std::string className, std::string field, Field getter);
    /// Forgets a whole class, as if its plug-in were not in the build.
    void RemoveClass(std::string_view className);
    void Clear();
    bool HasClass(std::string_view className) const;

    JavaValue CallStatic(std::string_view className, std::string_view method,
                         const JavaArgs& args) override;
    JavaValue GetStatic(std::string_view className, std::string_view field) override;

  private:
    struct ClassEntry {
        std::map<std::string, Method, std::less<>> methods;
        std::map<std::string, Field, std::less<>> fields;
    };
    mutable std::mutex mutex_;
    std::map<std::string, ClassEntry, std::less<>> classes_;
};

/// An instance implemented in C++: a class name and its methods by name.
class NativeJavaObject : public JavaObject {
  public:
    using Method = std::function<JavaValue(const JavaArgs&)>;

    explicit NativeJavaObject(std::string className) : className_(std::move(className)) {}

    const std::string& ClassName() const override { return className_; }
    /// Adds or replaces a method; safe while other threads call.
    NativeJavaObject& Define(std::string name, Method fn);
    JavaValue CallMethod(std::string_view method, const JavaArgs& args) override;

  private:
    std::string className_;
    mutable std::mutex mutex_;
    std::map<std::string, Method, std::less<>> methods_;
};

/// Argument `index` as T, or JavaException naming the method when it is missing or of
/// another kind; for implementations of registered methods.
template <class T>
T Arg(const JavaArgs& args, std::size_t index, std::string_view method) {
    if (index >= args.size())
        throw JavaException("java.lang.IllegalArgumentException: " + std::string(method) +
                            " takes at least " + std::to_string(index + 1) + " arguments");
    return args[index].As<T>();
}

}  // namespace rt::java
