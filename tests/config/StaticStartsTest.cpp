// The app's static starts in many orders: every order leaves the same start behind.
#include "config/StaticStarts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ads/NativeADSizeCalc.h"
#include "ads/RewardAdCloseHandler.h"
#include "config/GameConfigHelper.h"
#include "platform/ErrorReport.h"
#include "runtime/ui/UIRegistration.h"
#include "tests/tracking/TrackingTestSupport.h"
#include "tracking/AdjustDataTracker.h"
#include "tracking/DataTrackingManager.h"
#include "tracking/ThinkingDataTracker.h"
#include "tracking/VexaDataTracker.h"

namespace {

using VexaGames::Config::StaticStart;
using VexaGames::Config::StaticStarts;
using VexaGames::Tracking::DataTrackingManager;
using VexaGames::Tracking::ThinkingDataTracker;

/// Every rotation of the app's list, forwards and backwards: each start comes first and last
/// at least once, after and before each other one.
std::vector<std::vector<int>> Orders() {
    const int n = static_cast<int>(StaticStarts().size());
    std::vector<std::vector<int>> orders;
    for (int shift = 0; shift < n; ++shift) {
        std::vector<int> order;
        for (int i = 0; i < n; ++i) order.push_back((i + shift) % n);
        orders.push_back(order);
        std::reverse(order.begin(), order.end());
        orders.push_back(order);
    }
    return orders;
}

std::string Name(const std::vector<int>& order) {
    std::string name;
    for (int i : order) name += StaticStarts()[i].name[0];
    return name;
}

class StaticStartsTest : public brimo::test::TrackingTest,
                         public ::testing::WithParamInterface<std::vector<int>> {
  protected:
    StaticStartsTest() {
        App().thinkingdataKey = "td-app";
        App().thinkingdatEventDict = {{"APP_Active", "app_active"}};
        VexaGames::ad::RewardAdCloseHandler::Reset();
        rt::RegisterUIComponents();  // the native-ad sizer's template is made of them
    }
    ~StaticStartsTest() override { VexaGames::ad::RewardAdCloseHandler::Reset(); }

    std::size_t Count(const std::string& prefix) const { return calls.Starting(prefix).size(); }
};

TEST_P(StaticStartsTest, AnyOrderGivesTheSameStart) {
    for (int i : GetParam()) StaticStarts()[i].run();

    auto* manager = DataTrackingManager::Instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(engine->scene().FindAll<DataTrackingManager>().size(), 1u);
    EXPECT_TRUE(manager->HasTracker<ThinkingDataTracker>());
    EXPECT_TRUE(manager->HasTracker<VexaDataTracker>());
    EXPECT_TRUE(manager->HasTracker<AdjustDataTracker>());
    EXPECT_EQ(Count("TD.SessionStarted"), 1u);
    EXPECT_EQ(Count("TDP.init"), 1u);
    EXPECT_EQ(Count("AJ.start"), 1u);
    // The one-time activation reaches ThinkingData and TalkingData whatever ran before it.
    EXPECT_EQ(Count("TDP.track(app_active|"), 1u);
    EXPECT_EQ(Count("TD.OnEvent(APP_Active"), 1u);
    EXPECT_FALSE(VexaGames::Net::ErrorReport::userInfo().empty());
    EXPECT_EQ(engine->scene().FindAll<VexaGames::ad::NativeADSizeCalc>().size(), 1u)
        << "the native-ad sizer is made at start, not at its first use";

    // Nothing left the device: the maker's tracker waits for the server copy.
    Frames(3);
    EXPECT_TRUE(events->Posts().empty());

    // The close handler listens for the first configuration whenever it started.
    VexaGames::Config::DefaultGameConfig config;
    VexaGames::Config::GameConfigHelper::RaiseConfigLoaded(config);
    EXPECT_EQ(VexaGames::ad::RewardAdCloseHandler::Instance().GameConfig(), &config);
}

INSTANTIATE_TEST_SUITE_P(Orders, StaticStartsTest, ::testing::ValuesIn(Orders()),
                         [](const auto& info) { return Name(info.param); });

}  // namespace
