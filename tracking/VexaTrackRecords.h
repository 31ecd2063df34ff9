#pragma once

#include <cstdint>
#include <string>

#include "runtime/json/Record.h"

/// One event record of the maker's tracker, as the event server receives it.
struct TrackData {
    std::string eventName;
    std::string version;
    std::string gamePackage;
    std::int64_t clientTime = 0;
    std::string deviceUDID;
    std::string userType;
    std::string playerId;
    /// The event's parameters after enrichment: a flat object of texts, in their order.
    rt::json::Json extendParams = rt::json::Json::object();
};
BRIMO_RECORD(TrackData, eventName, version, gamePackage, clientTime, deviceUDID, userType, playerId,
             extendParams)

/// The maker's tracker's login record.
struct LoginData {
    std::string device;
    std::string deviceModel;
    std::string operatingSystem;
    std::string version;
    std::string deviceIdfa;
    std::string internet;
    std::string gamePackage;
    std::string deviceUDID;
    std::string channel;
    std::string AndroidID;
    std::string IMEI;
    std::string OAID;
    std::string playerId;
    std::string userType;
};
BRIMO_RECORD(LoginData, device, deviceModel, operatingSystem, version, deviceIdfa, internet,
             gamePackage, deviceUDID, channel, AndroidID, IMEI, OAID, playerId, userType)
