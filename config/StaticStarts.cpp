#include "config/StaticStarts.h"

#include "ads/NativeADSizeCalc.h"
#include "ads/RewardAdCloseHandler.h"
#include "platform/ErrorReport.h"
#include "tracking/AdjustDataTracker.h"
#include "tracking/DataTrackingManager.h"
#include "tracking/ThinkingDataTracker.h"
#include "tracking/VexaDataTracker.h"

namespace VexaGames::Config {

namespace {

// ThinkingData's one-time activation event goes through the tracking manager to the trackers
// registered by then; last in the list it reaches all of them, but no start relies on that.
constexpr StaticStart kStarts[] = {
    {"ErrorReport", &Net::ErrorReport::StaticStart},
    {"DataTrackingManager", &Tracking::DataTrackingManager::StaticStart},
    {"VexaDataTracker", &::VexaDataTracker::StaticStart},
    {"AdjustDataTracker", &::AdjustDataTracker::StaticStart},
    {"RewardAdCloseHandler", &ad::RewardAdCloseHandler::Start},
    {"NativeADSizeCalc", &ad::NativeADSizeCalc::Init},
    {"ThinkingDataTracker", &Tracking::ThinkingDataTracker::StaticStart},
};

}  // namespace

std::span<const StaticStart> StaticStarts() {
    return kStarts;
}

void RunStaticStarts() {
    for (const StaticStart& start : kStarts) start.run();
}

}  // namespace VexaGames::Config
