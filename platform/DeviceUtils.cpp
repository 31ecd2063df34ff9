/*
 * Reads device identifiers afresh on every call, one from the Android settings and one from
 * PlatformInfo.
 */
#include "platform/DeviceUtils.h"

#include "platform/PlatformInfo.h"
#include "runtime/java/JavaBridge.h"

namespace VexaGames::Utils {

std::string DeviceUtils::getDeviceIdfa() {
    // Settings.Secure.getString needs a content resolver, which is taken from the current activity
    // here.
    auto resolver =
        rt::java::CurrentActivity()->Call<rt::java::JavaObjectPtr>("getContentResolver");
    return rt::java::JavaClass("android.provider.Settings$Secure")
        .CallStatic<std::string>("getString", resolver, "android_id");
}

std::string DeviceUtils::getDeviceUDID() {
    return PlatformInfo::Get().deviceUniqueIdentifier;
}

}  // namespace VexaGames::Utils
