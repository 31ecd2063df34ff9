/*
 * Passes events and the user label to static methods of Java wrapper classes. Each call runs in
 * its own Guarded, which logs an exception and returns, so a failure stays with that call. The
 * label is set once from init and again whenever UpdateUserLabel is called.
 */
#include "tracking/FirebaseDataTracker.h"

#include "platform/GameUtils.h"
#include "runtime/java/JavaBridge.h"
#include "runtime/log/Log.h"
#include "tracking/TrackingText.h"

namespace VexaGames::Tracking {

namespace {

void Guarded(const char* what, const std::function<void()>& call) {
    try {
        call();
    } catch (...) {
        rt::Log::Error(std::string("Firebase ") + what +
                       " Error:" + detail::What(std::current_exception()));
    }
}

}  // namespace

void FirebaseDataTracker::init(const std::string& /*parameters*/) {
    Guarded("init", [] {
        rt::java::JavaClass(kPluginClass).CallStatic("init", rt::java::CurrentActivity());
    });
    // Runs even when the init call above threw, since Guarded does not pass the exception on.
    UpdateUserLabel();
}

void FirebaseDataTracker::UpdateUserLabel() {
    const std::string label = Utils::GameUtils::GetUserLabel();
    // With no label stored, the property is left as it is and not overwritten with "".
    if (label.empty()) return;
    Guarded("setUserProperty", [&] {
        rt::java::JavaClass(kPluginClass).CallStatic("setUserProperty", "UserABTag", label);
    });
}

void FirebaseDataTracker::trackEvent(const std::string& eventName, const std::string& /*label*/,
                                     const std::optional<EventParameters>& parameters,
                                     const std::optional<EventParameters>& /*atadInfoParameters*/) {
    // The wrapper gets the text of a JSON object even when the event has no parameters.
    const std::string text = parameters ? parameters->ToJson() : "{}";
    Guarded("logEvent",
            [&] { rt::java::JavaClass(kPluginClass).CallStatic("logEvent", eventName, text); });
    // Guarded separately, so this wrapper still gets the event when the first one failed.
    if (!facebookPluginClass.empty())
        Guarded("logEvent", [&] {
            rt::java::JavaClass(facebookPluginClass).CallStatic("logEvent", eventName, text);
        });
}

}  // namespace VexaGames::Tracking
