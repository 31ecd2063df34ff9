#pragma once

#include <string>

namespace VexaGames::Utils {

/// Device identifiers without a guard: a bridge failure passes to the caller.
class DeviceUtils {
  public:
    /// The Android ID, read as GamePlugin::GetAndroidID reads it but unguarded and unlogged;
    /// on this platform the app's whole "IDFA" is the Android ID.
    static std::string getDeviceIdfa();
    /// The platform's device unique identifier.
    static std::string getDeviceUDID();
};

}  // namespace VexaGames::Utils

namespace vexa {

/// The reward layer's copy of VexaGames::Utils::DeviceUtils; same behaviour.
class DeviceUtils {
  public:
    static std::string getDeviceIdfa() { return VexaGames::Utils::DeviceUtils::getDeviceIdfa(); }
    static std::string getDeviceUDID() { return VexaGames::Utils::DeviceUtils::getDeviceUDID(); }
};

}  // namespace vexa
