#pragma once

#include "runtime/java/JavaProxy.h"

namespace VexaGames::Android {

/// Proxy of the Java interface through which the Android side reports that the app came back
/// to the foreground. This one only logs; the splash re-entry listener is the one registered.
class ApplicationStateListener : public rt::java::JavaProxy {
  public:
    static constexpr const char* kInterface = "cn.vexa.game.android.ApplicationStateListener";

    ApplicationStateListener();
    /// Called by the Android side, on one of its threads.
    virtual void onForeground();
};

}  // namespace VexaGames::Android
