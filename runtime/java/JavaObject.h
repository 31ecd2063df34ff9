#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "runtime/java/JavaValue.h"

namespace rt::java {

/// An object on the Java side: an instance obtained from a call, or a proxy of ours that Java
/// calls back. Calls go by method name with boxed arguments, from any thread.
class JavaObject : public std::enable_shared_from_this<JavaObject> {
  public:
    virtual ~JavaObject() = default;

    /// The Java class (or, for a proxy, the interface) the object stands for.
    virtual const std::string& ClassName() const = 0;

    /// Calls an instance method. Throws JavaException when there is no such method or the
    /// method fails.
    virtual JavaValue CallMethod(std::string_view method, const JavaArgs& args) = 0;

    /// Typed form: `obj->Call<std::string>("GetLanguage")`, `obj->Call("ShowTips", s, 0)`.
    template <class R = void, class... A>
    R Call(std::string_view method, A&&... args) {
        JavaValue result = CallMethod(method, JavaArgs{JavaValue(std::forward<A>(args))...});
        return result.template As<R>();
    }
};

}  // namespace rt::java
