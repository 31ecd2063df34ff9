/*
 * Dispatches calls by method name to stored handlers, each copied under the mutex and run after
 * its release, so a handler may call the proxy again.
 */
#include "runtime/java/JavaProxy.h"

namespace rt::java {

JavaValue JavaProxy::CallMethod(std::string_view method, const JavaArgs& args) {
    Handler handler;
    {
        std::lock_guard lock(mutex_);
        auto it = handlers_.find(method);
        if (it == handlers_.end())
            throw JavaException("java.lang.NoSuchMethodError: no proxy method " +
                                std::string(method) + " in " + interfaceName_);
        handler = it->second;
    }
    return handler(args);
}

void JavaProxy::On(std::string method, Handler handler) {
    std::lock_guard lock(mutex_);
    handlers_.insert_or_assign(std::move(method), std::move(handler));
}

void JavaProxy::On(std::string method, std::function<void()> handler) {
    // The explicit Handler type selects the other overload; the wrapper ignores the arguments and
    // returns null.
    On(std::move(method), Handler([h = std::move(handler)](const JavaArgs&) {
           h();
           return JavaValue();
       }));
}

}  // namespace rt::java
