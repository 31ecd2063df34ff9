/*
 * Routes the Java callback "onForeground" to the virtual method, so a subclass changes the
 * reaction by overriding it alone.
 */
#include "platform/ApplicationStateListener.h"

#include "runtime/log/Log.h"

namespace VexaGames::Android {

ApplicationStateListener::ApplicationStateListener() : JavaProxy(kInterface) {
    On("onForeground", [this] { onForeground(); });
}

void ApplicationStateListener::onForeground() {
    rt::Log::Info("ApplicationStateListener onForeground");
}

}  // namespace VexaGames::Android
