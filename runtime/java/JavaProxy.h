#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "runtime/java/JavaObject.h"

namespace rt::java {

/// Implements a Java interface ("cn.vexa.game.android.ApplicationStateListener") with C++
/// methods. Hand it to a Java call as an argument; the Java side then calls its methods by
/// name, usually from one of its own threads, so handlers must not touch scene objects
/// directly (they queue work for the main thread). Keep proxies in a shared_ptr.
class JavaProxy : public JavaObject {
  public:
    using Handler = std::function<JavaValue(const JavaArgs&)>;

    explicit JavaProxy(std::string interfaceName) : interfaceName_(std::move(interfaceName)) {}

    const std::string& ClassName() const override { return interfaceName_; }
    const std::string& interfaceName() const { return interfaceName_; }

    /// What the Java side calls. The default looks the method up among the handlers given to
    /// On(); an unknown method throws JavaException as a Java proxy would.
    JavaValue CallMethod(std::string_view method, const JavaArgs& args) override;
    /// Same as CallMethod, under the name Java's proxies use.
    JavaValue Invoke(std::string_view method, const JavaArgs& args) {
        return CallMethod(method, args);
    }

  protected:
    /// Declares an interface method; subclasses call it from their constructor.
    void On(std::string method, Handler handler);
    /// Shorthand for a method without arguments or result.
    void On(std::string method, std::function<void()> handler);

  private:
    std::string interfaceName_;
    mutable std::mutex mutex_;
    std::map<std::string, Handler, std::less<>> handlers_;
};

}  // namespace rt::java
