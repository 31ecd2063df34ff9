#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace brimo::devserver {

/// One player row. Money is kept in whole cents so that no balance ever drifts by rounding.
struct Player {
    std::int64_t id = 0;
    std::string device;  ///< the "deviceudid" header the player was created with
    std::string gamePackage;
    std::string appVersion;
    std::string channel;
    std::int64_t cents = 0;
    std::int64_t gold = 0;
    bool hasRedPacket = false;
    std::int64_t lastGrantMs = 0;  ///< when the last red packet was granted
    std::int64_t packetsOpened = 0;
    std::int64_t bubbleDay = -1;  ///< UTC day (days since 1970) that `bubblesLeft` counts for
    int bubblesLeft = 0;
    std::vector<std::int64_t> goldList;  ///< the gold amounts last handed to the device
    std::int64_t goldListMs = 0;         ///< when `goldList` was handed out
    /// The earliest time the next gold amount can have been earned: credits are paced.
    std::int64_t goldNextMs = 0;
    std::int64_t createdMs = 0;
    std::int64_t seenMs = 0;
};

}  // namespace brimo::devserver
