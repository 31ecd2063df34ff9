/*
 * Forwards update checks to a Java singleton. OnCreateValidly binds it and logs a failure, and
 * Init and CheckUpdate reach it through Plugin(), so a missing plug-in surfaces at the first use
 * and not at creation.
 */
#include "platform/AppUpdatePlugin.h"

#include <exception>

#include "platform/Format.h"
#include "platform/GameUtils.h"
#include "runtime/java/JavaBridge.h"
#include "runtime/log/Log.h"

namespace VexaGames::Android {

void AppUpdatePlugin::OnCreateValidly() {
    // Binding is the only thing done at creation; a build without the plug-in keeps working.
    try {
        plugin_ = rt::java::JavaClass(kJavaClass).GetInstance("GetInstance");
    } catch (const std::exception& e) {
        rt::Log::Error(std::string("AppUpdatePlugin: ") + e.what());
    }
}

const rt::java::JavaObjectPtr& AppUpdatePlugin::Plugin() const {
    // Throws before a null pointer can be dereferenced, so callers may use the result of Plugin()
    // without a check.
    if (!plugin_)
        throw rt::java::JavaException("java.lang.NullPointerException: " + std::string(kJavaClass) +
                                      " is not bound");
    return plugin_;
}

void AppUpdatePlugin::Init(bool isGooglePlay) {
    Plugin()->Call("init", rt::java::CurrentActivity(), isGooglePlay);
}

void AppUpdatePlugin::CheckUpdate(const std::string& updateUrl) {
    // With the time at 1700000000000, "check?t={0}" becomes "check?t=1700000000000".
    std::string url =
        Utils::Format(updateUrl, {std::to_string(Utils::GameUtils::CurrentTimeMillis())});
    Plugin()->Call("checkUpdate", url);
}

}  // namespace VexaGames::Android
