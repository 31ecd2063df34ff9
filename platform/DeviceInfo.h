#pragma once

#include <string>

namespace vexa {

/// Device facts of the reward-server login, filled once on first access.
class DeviceInfo {
  public:
    std::string Device;
    std::string DeviceType;
    std::string DeviceVersion;
    std::string DeviceUDID;
    std::string DeviceIdfa;
    std::string AppVersion;

    /// The record, created and filled on first access (main thread). A bridge failure while
    /// filling it passes to the caller and the next access tries again.
    static DeviceInfo& Instance();
};

}  // namespace vexa
