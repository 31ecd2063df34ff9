/*
 * Collects the device facts into one record shared for the rest of the run, taking the IDFA from
 * DeviceUtils and the other looked-up values from PlatformInfo.
 */
#include "platform/DeviceInfo.h"

#include <memory>

#include "platform/DeviceUtils.h"
#include "platform/PlatformInfo.h"

namespace vexa {

DeviceInfo& DeviceInfo::Instance() {
    static std::unique_ptr<DeviceInfo> instance;
    if (!instance) {
        auto facts = VexaGames::Utils::PlatformInfo::Get();
        // Filled aside and stored last: if getDeviceIdfa throws, `instance` stays null and no
        // half-filled record is handed out.
        auto info = std::make_unique<DeviceInfo>();
        info->Device = "android";
        info->DeviceType = facts.deviceModel;
        info->DeviceVersion = facts.operatingSystem;
        info->DeviceIdfa = DeviceUtils::getDeviceIdfa();
        info->DeviceUDID = facts.deviceUniqueIdentifier;
        info->AppVersion = facts.version;
        instance = std::move(info);
    }
    return *instance;
}

}  // namespace vexa
