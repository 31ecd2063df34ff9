/*
 * Checks the adapters that stand between the ad manager and a network: how an id finds its class,
 * which network a weighted draw, a group or a queue hands a call to, and what reaches it. The
 * adapters get their networks through AdAdapterRegistry, where AdTest's factory also puts each new
 * FakeNetwork into `networks`. The tests call an adapter directly, then read the fake's `calls`
 * and the recorded events and log lines. The fakes are made during Init, so `networks` is indexed
 * only after it.
 */
#include <gtest/gtest.h>

#include "ads/AdAdapterRegistry.h"
#include "ads/CompositeAdAdapter.h"
#include "ads/DebugAdAdapter.h"
#include "ads/PercentAdAdapter.h"
#include "ads/QueueAdAdapter.h"
#include "ads/VexaAdConfigs.h"
#include "runtime/json/Record.h"
#include "tests/ads/AdTestSupport.h"

namespace brimo::test {
namespace {

using VexaGames::ad::AdAdapterRegistry;
using VexaGames::ad::AdManager;
using VexaGames::ad::AdPlacementConfig;
using VexaGames::ad::AdShowListener;
using VexaGames::ad::AdType;
using VexaGames::ad::PercentAdAdapter;

class AdaptersTest : public AdTest {};

// Only the first letter of the id is raised and the rest is kept, then "AdAdapter" is appended. So
// "max" and "Max" meet in one class, while "MAX" asks for MAXAdAdapter.
TEST_F(AdaptersTest, AdapterClassesAreFoundByTheCapitalisedId) {
    EXPECT_EQ(AdAdapterRegistry::ClassNameFor("max"), "MaxAdAdapter");
    EXPECT_EQ(AdAdapterRegistry::ClassNameFor("Max"), "MaxAdAdapter");
    EXPECT_EQ(AdAdapterRegistry::ClassNameFor("MAX"), "MAXAdAdapter");
    EXPECT_EQ(AdAdapterRegistry::ClassNameFor("vexa"), "VexaAdAdapter");
    EXPECT_TRUE(std::dynamic_pointer_cast<VexaGames::ad::DebugAdAdapter>(
        AdAdapterRegistry::Create("debug")));
    EXPECT_TRUE(std::dynamic_pointer_cast<VexaGames::ad::DebugAdAdapter>(
        AdAdapterRegistry::Create("Debug")));
    // The id becomes DEBUGAdAdapter, which is not registered, so Create gives back a null pointer.
    EXPECT_FALSE(AdAdapterRegistry::Create("DEBUG"));
    EXPECT_TRUE(std::dynamic_pointer_cast<VexaGames::ad::QueueAdAdapter>(
        AdAdapterRegistry::Create("queue")));
    EXPECT_FALSE(AdAdapterRegistry::Create(""));
}

TEST_F(AdaptersTest, ThePercentageDrawSkipsZeroWeightsAndFailsWhenAllAreZero) {
    std::vector<AdConfig> configs = {Fake("A"), Fake("B"), Fake("C")};
    // With weights 0, 0 and 5, C owns the whole range and a draw of A or B is wrong. Twenty rounds
    // give such a draw repeated chances to show up.
    configs[0].percentWeight = configs[1].percentWeight = 0;
    configs[2].percentWeight = 5;
    for (int i = 0; i < 20; ++i) {
        auto percent = std::make_shared<PercentAdAdapter>();
        auto chosen = percent->Init(configs);
        ASSERT_TRUE(chosen);
        ASSERT_EQ(chosen->size(), 1u);
        EXPECT_EQ(chosen->front().appID, "C");
        EXPECT_EQ(percent->getConfig()->appID, "C");
    }
    // One event per successful Init, hence 20. ChoseAd carries the adID, "fake" for all three
    // configurations, so only the appID checks in the loop tell which one was drawn.
    auto tracked = Events("InitializePercentAd");
    ASSERT_EQ(tracked.size(), 20u);
    EXPECT_EQ(tracked[0].parameters->at("ChoseAd"), "fake");
    EXPECT_TRUE(log.Has(rt::LogType::Log, "Initialize PercentAd success :fake"));

    // Without C the weights left are 0 and 0: there is nothing to draw from, and Init returns no
    // value instead of falling back to an entry.
    configs.pop_back();
    auto percent = std::make_shared<PercentAdAdapter>();
    EXPECT_FALSE(percent->Init(configs));
    // Counted before the empty list is tried, so this one event belongs to the all-zero draw.
    EXPECT_EQ(Events("InitializePercentAdError").size(), 1u);
    EXPECT_TRUE(log.Has(rt::LogType::Log, "Initialize PercentAd failed"));
    EXPECT_FALSE(percent->Init({}));

    // The manager then stays without an adapter.
    Ads().InitAd(configs, &settings, percent);
    EXPECT_FALSE(Ads().adapter());
    EXPECT_FALSE(AdManager::LoadStoredConfig());
}

TEST_F(AdaptersTest, ThePercentageAdapterServesOnlyWhatItsNetworkEnables) {
    AdConfig c = Fake("A");
    // The fake says by default that rewards are ready, so the refusals below come from this
    // switch.
    c.enableReward = false;
    auto percent = std::make_shared<PercentAdAdapter>();
    ASSERT_TRUE(percent->Init({c}));
    FakeNetwork& net = *networks.at(0);
    EXPECT_FALSE(percent->canShowRewardAd());
    EXPECT_FALSE(percent->canShowHighRewardAdPrice(1));
    percent->showRewardVideo(nullptr, "p");
    percent->preloadRewardVideoAd(true, nullptr);
    // Counts cannot be negative, so a sum of 0 means that neither call got through.
    EXPECT_EQ(net.Count("showReward") + net.Count("preloadReward"), 0);

    EXPECT_TRUE(percent->canShowInterstitialAd());
    net.interstitialReady = false;
    percent->showInterstitialAd(nullptr, "p");
    EXPECT_EQ(net.Count("showInterstitial"), 0) << "a show needs the network's readiness";
    net.interstitialReady = true;
    percent->showInterstitialAd(nullptr, "p");
    EXPECT_EQ(net.Count("showInterstitial"), 1);
    percent->showSplash();
    EXPECT_EQ(net.Count("showSplash"), 0) << "splash not enabled";
    // The adapter presents itself and not the drawn network, so a caller that asks for the adapter
    // still passes through the checks above.
    EXPECT_EQ(percent->GetAdapter().get(), percent.get());
}

// A show goes to the drawn network only when it says that kind of ad is ready.
TEST_F(AdaptersTest, EveryShowOfThePercentageAdapterNeedsItsNetworksReadiness) {
    auto percent = std::make_shared<PercentAdAdapter>();
    ASSERT_TRUE(percent->Init({Fake("A")}));
    FakeNetwork& net = *networks.at(0);
    // One row per kind of ad: the text the fake records, the readiness flag to flip and the show
    // method. The last two are member pointers, so one loop serves all three.
    struct Case {
        const char* call;
        bool FakeNetwork::*ready;
        void (PercentAdAdapter::*show)(AdShowListenerPtr, const std::string&);
    };
    for (const Case& c : {Case{"showReward", &FakeNetwork::rewardReady, &PercentAdAdapter::showRewardVideo},
                          Case{"showInterstitial", &FakeNetwork::interstitialReady,
                               &PercentAdAdapter::showInterstitialAd},
                          Case{"showImageInterstitial", &FakeNetwork::imageReady,
                               &PercentAdAdapter::showImageInterstitialAd}}) {
        net.*c.ready = false;
        (percent.get()->*c.show)(nullptr, "p");
        EXPECT_EQ(net.Count(c.call), 0) << c.call << " while not ready";
        net.*c.ready = true;
        (percent.get()->*c.show)(nullptr, "p");
        // The total is 1 and not 2: the show refused earlier was dropped, not kept for when the
        // network became ready.
        EXPECT_EQ(net.Count(c.call), 1) << c.call << " once ready";
    }
}

// The composite preloads image interstitials only on members that show interstitials and
// name an image unit.
TEST_F(AdaptersTest, TheCompositesImagePreloadNeedsInterstitialsAndAnImageUnit) {
    // B and C each differ from A in one setting, so a missing preload points at that setting
    // alone. The fakes are created in list order, which makes networks[0], [1] and [2] A, B and C.
    AdConfig both = Fake("A"), noInterstitials = Fake("B"), noImageUnit = Fake("C");
    noInterstitials.enableInterstitial = false;
    noImageUnit.imageInterstitialID = "";
    auto composite = std::make_shared<VexaGames::ad::CompositeAdAdapter>();
    composite->Init({both, noInterstitials, noImageUnit});
    ASSERT_EQ(networks.size(), 3u);
    composite->preloadImageInterstitialAd(false);
    EXPECT_EQ(networks[0]->Count("preloadImageInterstitial"), 1);
    EXPECT_EQ(networks[1]->Count("preloadImageInterstitial"), 0) << "interstitials off";
    EXPECT_EQ(networks[2]->Count("preloadImageInterstitial"), 0) << "no image unit";
}

TEST_F(AdaptersTest, ADrawOfANetworkWithoutAdapterLeavesNothingToServe) {
    AdConfig c;
    c.adID = "nosuch";
    // Rewards are enabled so that the refusal further down comes from the missing adapter and not
    // from the configuration.
    c.enableReward = true;
    auto percent = std::make_shared<PercentAdAdapter>();
    // The result reports the draw, not the network: Init succeeds although no class matches
    // "nosuch", and the error log is where the missing adapter shows.
    ASSERT_TRUE(percent->Init({c}));
    EXPECT_TRUE(log.Has(rt::LogType::Error, "AdAdapter is Null![adID=nosuch]"));
    EXPECT_FALSE(percent->canShowRewardAd());
    percent->showRewardVideo(nullptr, "p");  // nothing to call, nothing to fail
}

TEST_F(AdaptersTest, TheDebugNetworkClosesEveryShowBeforeTheRequestReturns) {
    AdConfig c;
    c.adID = "debug";
    c.rewardID = "r1,r2";
    c.interstitialID = "i1";
    c.imageInterstitialID = "img";
    VexaGames::ad::DebugAdAdapter debug;
    debug.init(c.appID, c.appKey, c);
    EXPECT_EQ(debug.getConfig()->rewardID, "r1,r2");

    struct Case {
        std::function<void(AdShowListenerPtr)> show;
        std::string id, event;
    };
    const std::vector<Case> cases = {
        {[&](AdShowListenerPtr l) { debug.showRewardVideo(l, "p"); }, "r1,r2", "maker:DebugReward"},
        {[&](AdShowListenerPtr l) { debug.showInterstitialAd(l, "p"); }, "i1",
         "maker:DebugInterstitial"},
        {[&](AdShowListenerPtr l) { debug.showImageInterstitialAd(l, "p"); }, "img",
         "maker:DebugImageInterstitial"},
    };
    for (const Case& k : cases) {
        std::vector<std::string> heard;
        auto listener = std::make_shared<AdShowListener>();
        listener->onCloseListener =
            VexaGames::ad::TTListenerParams3::Function([&](const std::string& id, double price) {
                heard.push_back(id + " " + std::to_string(price));
            });
        k.show(listener);
        // No frame runs between the show and this check, so the close must have come during the
        // call. The id is the whole configured text, "r1,r2" and not its first unit, and the price
        // is 0, which to_string prints as 0.000000.
        EXPECT_EQ(heard, (std::vector<std::string>{k.id + " 0.000000"}));
        EXPECT_EQ(events.back().name, k.event);
        k.show(nullptr);  // no listener: nothing to call
    }
    EXPECT_TRUE(debug.canShowRewardAd());
    EXPECT_TRUE(debug.canShowHighInterstitialAdPrice(100));
    EXPECT_TRUE(log.Has(rt::LogType::Log, "show debug iamgeInterstitial ad!"));
}

// A network that loads by placement.
class FakeQueueNetwork : public FakeNetworkOf<VexaGames::ad::IQueueAdAdapter> {
  public:
    using FakeNetworkOf::preloadInterstitialAd;
    using FakeNetworkOf::preloadRewardVideoAd;
    using FakeNetworkOf::showInterstitialAd;
    using FakeNetworkOf::showRewardVideo;
    // Preloads by placement in call order, as kind and id. The inherited preloads without a
    // placement id are recorded in `calls` instead.
    std::vector<std::string> placements;
    bool canShowReward(const std::string&) override { return true; }
    bool canShowInterstitial(const std::string&) override { return true; }
    // Declaring this overload would hide the inherited ones of the same name; the using
    // declarations at the top of the class keep them visible.
    void preloadRewardVideoAd(const std::string& id, AdLoadListenerPtr) override {
        placements.push_back("reward " + id);
    }
    void preloadInterstitialAd(const std::string& id, AdLoadListenerPtr) override {
        placements.push_back("interstitial " + id);
    }
    void showInterstitialAd(const std::string&, AdShowListenerPtr, const std::string&) override {}
    void showRewardVideo(const std::string&, AdShowListenerPtr, const std::string&) override {}
};

TEST_F(AdaptersTest, TheQueueCyclesThroughItsPlacementsOnePerPreload) {
    std::shared_ptr<FakeQueueNetwork> net;
    // The id "fakequeue" leads to this name because only its first letter is raised. `net` keeps
    // the last network made, so finding every placement on it later shows that one network serves
    // them all.
    AdAdapterRegistry::Register("FakequeueAdAdapter", [&] {
        net = std::make_shared<FakeQueueNetwork>();
        return net;
    });
    VexaGames::ad::QueueAdAdapter queue;
    queue.init(2, 3,
               {{"fakequeue", "p0", AdType::REWARD_AD},
                {"fakequeue", "i0", AdType::INTERSTITIAL},
                {"fakequeue", "p1", AdType::REWARD_AD},
                {"fakequeue", "p2", AdType::REWARD_AD},
                {"nosuch", "x", AdType::INTERSTITIAL}});
    // The registry outlives the test and AdTest removes only its own entry, while this factory
    // refers to the local `net`. It must go before the test ends, and init has already used it.
    AdAdapterRegistry::Unregister("FakequeueAdAdapter");
    ASSERT_TRUE(net);
    EXPECT_TRUE(log.Has(rt::LogType::Error, "AdAdapter is Null![adID=nosuch]"));
    // The network gets a single configuration: its placements are grouped by type, joined with
    // commas in list order, and the type is switched on.
    EXPECT_EQ(net->config.rewardID, "p0,p1,p2");
    EXPECT_TRUE(net->config.enableReward);
    EXPECT_EQ(net->config.interstitialID, "i0");

    // Three reward placements and five preloads: p0, p1, p2, then round again to p0, p1.
    for (int i = 0; i < 5; ++i) queue.preloadRewardVideoAd(true, nullptr);
    queue.preloadInterstitialAd(1080, 1920, true, nullptr);  // i0 then the unknown network's x
    queue.preloadInterstitialAd(1080, 1920, true, nullptr);
    queue.preloadInterstitialAd(1080, 1920, true, nullptr);
    // Three interstitial preloads leave only two entries. The turns are i0, x, i0, and x has no
    // network, yet it keeps its place in the cycle. Rewards and interstitials advance separately.
    EXPECT_EQ(net->placements,
              (std::vector<std::string>{"reward p0", "reward p1", "reward p2", "reward p0",
                                        "reward p1", "interstitial i0", "interstitial i0"}));
    EXPECT_FALSE(queue.canShowImageInterstitialAd());
    EXPECT_FALSE(queue.getConfig());

    VexaGames::ad::QueueAdAdapter empty;  // what adID queue makes: no placements
    // Cycling through zero placements must do nothing, so the preload returns quietly, and the
    // queue still answers that a reward ad can be shown.
    empty.preloadRewardVideoAd(true, nullptr);
    EXPECT_TRUE(empty.canShowRewardAd());
}

TEST_F(AdaptersTest, TheNativeSdkRecordCarriesOneFullConfigurationAndTheSubPlatform) {
    VexaAdConfigs configs{{Fake("A")}, "topon"};
    rt::json::Json j = rt::json::ToJson(configs);
    ASSERT_EQ(j.size(), 2u);
    EXPECT_EQ(j.begin().key(), "adConfigs");
    ASSERT_EQ(j["adConfigs"].size(), 1u);
    // Counts the fields of one serialised configuration, so adding or removing a serialised field
    // means changing this number.
    EXPECT_EQ(j["adConfigs"][0].size(), 35u);
    EXPECT_EQ(j["subAdPlatform"], "topon");
    // Goes through text and back, so the names written must also be the names read. A failed parse
    // tests false and carries its reason in `error`.
    auto back = rt::json::Parse<VexaAdConfigs>(j.dump());
    ASSERT_TRUE(back) << back.error;
    EXPECT_EQ(back->adConfigs.at(0).appID, "A");
}

}  // namespace
}  // namespace brimo::test
