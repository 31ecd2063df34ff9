#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "runtime/java/JavaObject.h"
#include "runtime/java/JavaValue.h"

namespace rt::java {

/// Where static calls go: JNI on a phone, registered C++ implementations on the desktop.
class JavaBackend {
  public:
    virtual ~JavaBackend() = default;
    /// Calls a static method of a class; throws JavaException when the class or the method is
    /// missing or the call fails.
    virtual JavaValue CallStatic(std::string_view className, std::string_view method,
                                 const JavaArgs& args) = 0;
    /// Reads a static field of a class; throws JavaException like CallStatic.
    virtual JavaValue GetStatic(std::string_view className, std::string_view field) = 0;
};

/// The process-wide backend. Until the host sets one, every call fails as on a device
/// without any plug-in.
class JavaBridge {
  public:
    static void SetBackend(std::shared_ptr<JavaBackend> backend);
    static std::shared_ptr<JavaBackend> Backend();
};

/// A Java class by its fully qualified name ("cn.vexa.plugin.GamePlugin"), for static calls.
class JavaClass {
  public:
    explicit JavaClass(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }

    JavaValue CallStaticMethod(std::string_view method, const JavaArgs& args) const;
    JavaValue GetStaticField(std::string_view field) const;

    /// Typed forms: `JavaClass(c).CallStatic<std::string>("getAndroidMetaData", key)`.
    template <class R = void, class... A>
    R CallStatic(std::string_view method, A&&... args) const {
        return CallStaticMethod(method, JavaArgs{JavaValue(std::forward<A>(args))...})
            .template As<R>();
    }
    template <class R>
    R GetStatic(std::string_view field) const {
        return GetStaticField(field).template As<R>();
    }

    /// The singleton of a plug-in class through its static `getInstance()`; throws
    /// JavaException when there is none.
    JavaObjectPtr GetInstance(std::string_view accessor = "getInstance") const;

  private:
    std::string name_;
};

/// The Java class of the app's own activity: a build setting (BRIMO_ACTIVITY_CLASS).
std::string_view ActivityClass();
/// The activity class's static field that holds the running activity.
inline constexpr std::string_view kActivityField = "activity";

/// The Android activity that hosts the game (ActivityClass().activity); throws JavaException
/// when there is none.
JavaObjectPtr CurrentActivity();

}  // namespace rt::java
