#include "ads/ReenterAd.h"

#include "platform/MainThreadDispatcher.h"
#include "runtime/java/JavaBridge.h"
#include "runtime/log/Log.h"

namespace VexaGames::ad {

void ReenterAd::OnStart() {
    KeepAcrossScenes();
    // The listener's work comes back through the dispatcher, which must be there to drain.
    Thread::MainThreadDispatcher::Instance();
    if (!stateListener) stateListener = std::make_shared<SplashApplicationStateListener>();
    try {
        rt::java::JavaClass(kApplicationClass).CallStatic("setStateListener", stateListener);
    } catch (const std::exception& e) {
        rt::Log::Warning(std::string("setStateListener: ") + e.what());
    }
}

}  // namespace VexaGames::ad
