/*
 * Drives reward coin flights frame by frame and checks when they end, how many coins they launch
 * and how the counter pulses; the last two tests clone a JSON template and inspect a cover image
 * and a scrolling icon strip. In the flight tests, WatchCoins runs after each Frame and collects
 * coins in firstSeen_, so coins that have already landed still count. A flight lasts coins * 0.1 +
 * 1.5 seconds, which lets the number seen and the measured time check each other.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "red_packet/GoldPlane.h"
#include "red_packet/Red1AbroadPayImg.h"
#include "red_packet/RedPacketRedMoveManager.h"
#include "runtime/core/Random.h"
#include "runtime/core/Scene.h"
#include "runtime/core/SceneObject.h"
#include "runtime/core/Template.h"
#include "runtime/java/DesktopJavaBackend.h"
#include "runtime/java/JavaBridge.h"
#include "runtime/java/JavaObject.h"
#include "runtime/render/Sprite.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RowLayout.h"
#include "runtime/ui/UiRect.h"
#include "tests/red_packet/GoldLayerFixture.h"

namespace {

using vexa::GoldPlane;
using vexa::RedPacketRedMoveManager;

class RewardFlightTest : public brimo::test::GoldLayerFixture {
  protected:
    // The base fixture has to be set up before MakeCounter. A failed assertion here keeps the test
    // body from running, so the tests can use counter_ without a null check.
    void SetUp() override {
        GoldLayerFixture::SetUp();
        counter_ = MakeCounter();
        ASSERT_NE(counter_, nullptr);
        Frame();
    }

    /// Every live coin and the position it had when first seen.
    void WatchCoins() {
        // Depth-first walk with the copied roots as its stack. Children are pushed whether or not
        // their parent matched, so coins are found at any depth.
        std::vector<rt::SceneObject*> pending(engine_->scene().roots().begin(),
                                              engine_->scene().roots().end());
        while (!pending.empty()) {
            rt::SceneObject* o = pending.back();
            pending.pop_back();
            // A coin already recorded keeps its first position and time. Must run after every
            // frame, or `at` drifts along the path.
            if (o->name() == "Gold" && !o->IsDestroyPending() && !firstSeen_.contains(o))
                firstSeen_[o] = {o->transform().position(), Now()};
            for (auto* c : o->children()) pending.push_back(c);
        }
    }

    struct Sighting {
        rt::Vec3 at;
        double time;
    };
    GoldPlane* counter_ = nullptr;
    // Keyed by address for identity only. Entries outlive their coins, so a key must not be
    // dereferenced once its coin may have landed.
    std::map<const rt::SceneObject*, Sighting> firstSeen_;
};

TEST_F(RewardFlightTest, AFlightEndsTwoToTwoPointFourSecondsLaterWithEveryCoinLanded) {
    std::set<int> coinCounts;
    // The coin count is random, so one flight can't show its range. The limits follow from it: 5
    // coins give 0.5 + 1.5 = 2.0 s, 9 coins give 0.9 + 1.5 = 2.4 s.
    for (int flight = 0; flight < 12; ++flight) {
        SCOPED_TRACE(flight);
        firstSeen_.clear();
        int ended = 0;
        const double start = Now();
        double endedAt = 0;
        RedPacketRedMoveManager::AddGold({-2, -3, 0}, [&] {
            ++ended;
            endedAt = Now();
        });
        // Runs past the longest flight, so that a second call of the end action would be counted
        // too and the pulse has time to finish.
        while (Now() < start + 3) {
            Frame();
            WatchCoins();
        }
        ASSERT_EQ(ended, 1);
        const double took = endedAt - start;
        EXPECT_GE(took, 2.0 - 1e-6);
        EXPECT_LE(took, 2.4 + 0.021) << "one frame of slack";
        const int coins = static_cast<int>(firstSeen_.size());
        EXPECT_GE(coins, 5);
        EXPECT_LE(coins, 9);
        // Ties the time to this flight's own count: 7 coins must take 2.2 s, give or take a frame
        // of 0.02 s.
        EXPECT_NEAR(took, coins * 0.1 + 1.5, 0.021);
        coinCounts.insert(coins);
        EXPECT_EQ(CoinsInFlight(), 0) << "landed coins are destroyed";
    }
    EXPECT_GT(coinCounts.size(), 1u) << "the number of coins is drawn";
    EXPECT_NEAR(counter_->showBtn->transform().localScale().x, 1, 1e-5) << "the pulse is over";
}

TEST_F(RewardFlightTest, TwoFlightsHalfASecondApartEachEndOnceFromTheirOwnStart) {
    const rt::Vec3 first{-300, -200, 0}, second{300, 100, 0};
    std::vector<std::pair<int, double>> ends;
    const double start = Now();
    RedPacketRedMoveManager::AddGold(first, [&] { ends.emplace_back(1, Now()); });
    while (Now() < start + 0.5) {
        Frame();
        WatchCoins();
    }
    RedPacketRedMoveManager::AddGold(second, [&] { ends.emplace_back(2, Now()); });
    // The second flight ends at the latest 0.5 + 2.4 = 2.9 s after start, so 3.5 s covers both.
    while (Now() < start + 3.5) {
        Frame();
        WatchCoins();
    }
    ASSERT_EQ(ends.size(), 2u);
    // The order holds for any draw: the first flight ends by 2.4 s, the second no earlier than 0.5
    // + 2.0 = 2.5 s.
    EXPECT_EQ(ends[0].first, 1);
    EXPECT_EQ(ends[1].first, 2);
    int fromFirst = 0, fromSecond = 0;
    // Coins carry no mark of their flight, so the nearer origin decides. The origins are about 671
    // units apart, which leaves no doubt within the 5 units allowed.
    for (const auto& [coin, seen] : firstSeen_) {
        // A coin is seen the frame it is made, at most one step along its path (a few units
        // of this canvas of screen pixels).
        const float dFirst = (seen.at - first).Length(), dSecond = (seen.at - second).Length();
        ASSERT_LT(std::min(dFirst, dSecond), 5.0f);
        if (dFirst < dSecond) {
            ++fromFirst;
        } else {
            ++fromSecond;
            EXPECT_GT(seen.time, start + 0.5) << "the second flight's coins come after it started";
        }
    }
    EXPECT_GE(fromFirst, 5);
    EXPECT_GE(fromSecond, 5);
}

TEST_F(RewardFlightTest, ACounterDestroyedMidFlightStopsTheLaunchesAndTheEndStillComes) {
    int ended = 0;
    double endedAt = 0;
    const double start = Now();
    RedPacketRedMoveManager::AddGold({0, 0, 0}, [&] {
        ++ended;
        endedAt = Now();
    });
    // Stops at about 0.26 s, after the second launch and before the third one due at 0.3 s.
    while (Now() < start + 0.25) {
        Frame();
        WatchCoins();
    }
    EXPECT_EQ(firstSeen_.size(), 2u) << "launched at 0.1 s and 0.2 s";
    rt::Destroy(&counter_->object());
    while (Now() < start + 3) {
        Frame();
        WatchCoins();
    }
    EXPECT_EQ(firstSeen_.size(), 2u) << "no launch without a target";
    ASSERT_EQ(ended, 1);
    // The launch due at 0.3 s finds no counter and ends the series; the closing 1.5 s still run,
    // so the end comes at 1.8 s.
    EXPECT_NEAR(endedAt - start, 0.3 + 1.5, 0.021);

    // With no counter alive the end action runs at once.
    ended = 0;
    RedPacketRedMoveManager::AddGold({0, 0, 0}, [&] { ++ended; });
    // Checked before the next Frame, so the action must have run inside AddGold itself. firstSeen_
    // is not cleared, hence the count of 2 below still includes the earlier coins.
    EXPECT_EQ(ended, 1);
    Frame();
    WatchCoins();
    EXPECT_EQ(firstSeen_.size(), 2u);
}

TEST_F(RewardFlightTest, CoinsLandingTogetherPulseTheCounterOnce) {
    // A fixed seed makes both coin counts repeatable. Starting both flights with no frame in
    // between is what makes their coins share launch and landing frames.
    rt::Random::Seed(11);
    int ended = 0;
    RedPacketRedMoveManager::AddGold({1, 1, 0}, [&] { ++ended; });
    RedPacketRedMoveManager::AddGold({2, 2, 0}, [&] { ++ended; });
    RedPacketRedMoveManager* manager = RedPacketRedMoveManager::Instance();
    ASSERT_NE(manager, nullptr);
    int pulses = 0;
    bool pulsing = false;
    float biggest = 0;
    while (ended < 2) {
        Frame();
        WatchCoins();
        // Counts only the change from inactive to active, so a pulse lasting several frames counts
        // once.
        if (manager->scale.IsActive() && !pulsing) ++pulses;
        pulsing = manager->scale.IsActive();
        biggest = std::max(biggest, counter_->showBtn->transform().localScale().x);
        // Ends the loop if an end action never comes.
        ASSERT_LT(Now(), 5);
    }
    // The two flights' coins leave and land in the same frames.
    const int coins = static_cast<int>(firstSeen_.size());
    EXPECT_LT(pulses, coins);
    // The longer flight has at least half of all coins, each landing in a frame of its own. With 5
    // and 9 coins, 9 pulses lie between 14 / 2 = 7 and 14.
    EXPECT_GE(pulses, coins / 2);
    EXPECT_LE(biggest, 1.1f + 1e-5);
    // The scale is sampled once a frame and may miss the exact peak of 1.1, so the lower limit is
    // looser.
    EXPECT_GT(biggest, 1.05f);
}

TEST_F(RewardFlightTest, ACoverImageFillsATallCanvasAndOverflowsItsWidth) {
    // MATCH stands unquoted and is not valid JSON until the loop puts a number in its place.
    const char* json = R"({"name": "Cover", "components": [{"type": "UiRect"},
        {"type": "Canvas"}, {"type": "CanvasScaler", "designSize": [1080, 1920],
         "heightWeight": MATCH}],
      "children": [{"name": "Glow", "components": [{"type": "UiRect"},
        {"type": "Image", "sprite": "proc:rect?width=100&height=100&radius=0"},
        {"type": "RedPacketImageAutoSize"}]}]})";
    for (const char* match : {"0", "0.5"}) {
        SCOPED_TRACE(match);
        // A fresh copy for each pass, because the replacement removes the placeholder.
        std::string text = json;
        text.replace(text.find("MATCH"), 5, match);
        auto tpl = rt::Template::Parse(text, "Cover");
        ASSERT_TRUE(tpl);
        rt::SceneObject* root = engine_->scene().Clone(*tpl);
        auto* glow = root->Find("Glow")->GetComponent<rt::UiRect>();
        Frame();
        // A square picture on a 1080 × 1920 canvas: as tall as the canvas.
        EXPECT_NEAR(glow->size().y, 1920, 0.5);
        EXPECT_NEAR(glow->size().x, 1920, 0.5);
        rt::Destroy(root);
    }
}

TEST_F(RewardFlightTest, ThePayoutStripScrollsInLanguagesWithLocalServicesOnly) {
    auto backend = std::dynamic_pointer_cast<rt::java::DesktopJavaBackend>(
        rt::java::JavaBridge::Backend());
    ASSERT_TRUE(backend);
    std::string language = "pt-BR";
    auto plugin = std::make_shared<rt::java::NativeJavaObject>("cn.vexa.plugin.GamePlugin");
    // Captures `language` by reference, so the loop below switches the reported language by
    // assigning the variable, without registering the plugin again.
    plugin->Define("GetLanguage", [&](const rt::java::JavaArgs&) {
        return rt::java::JavaValue(language);
    });
    backend->RegisterStatic("cn.vexa.plugin.GamePlugin", "getInstance",
                            [plugin](const rt::java::JavaArgs&) { return plugin; });
    vexa::Red1AbroadPayImg* icons = vexa::Red1AbroadPayImg::Instance();
    ASSERT_NE(icons, nullptr);
    ASSERT_TRUE(icons->NubackIcon && icons->PayPayIcon);

    const char* json = R"({"name": "Strip", "components": [{"type": "UiRect", "size": [500, 100]},
        {"type": "RowLayout"}, {"type": "Red1IconMove"}],
      "children": [
        {"name": "I0", "components": [{"type": "UiRect"}, {"type": "Image"}]},
        {"name": "I1", "components": [{"type": "UiRect"}, {"type": "Image"}]},
        {"name": "I2", "components": [{"type": "UiRect"}, {"type": "Image"}]},
        {"name": "I3", "components": [{"type": "UiRect"}, {"type": "Image"}]},
        {"name": "I4", "components": [{"type": "UiRect"}, {"type": "Image"}]}]})";
    auto tpl = rt::Template::Parse(json, "Strip");
    ASSERT_TRUE(tpl);

    for (const char* lang : {"pt-BR", "en-US"}) {
        SCOPED_TRACE(lang);
        // Has to be set before Clone: the icons and the scroll state are checked right after it,
        // with no frame in between.
        language = lang;
        rt::SceneObject* strip = engine_->scene().Clone(*tpl);
        auto* move = strip->GetComponent<vexa::Red1IconMove>();
        // One entry more than iconList, so the indices are shifted: the transform of iconList[0]
        // is transformList[1].
        ASSERT_EQ(move->transformList.size(), 6u);
        ASSERT_EQ(move->iconList.size(), 5u);
        EXPECT_FLOAT_EQ(move->maxMoveDistance, 500);
        EXPECT_EQ(move->iconList[1]->sprite(), icons->PayPayIcon);
        EXPECT_EQ(move->iconList[2]->sprite(), icons->GooglePlayIcon);
        const bool local = std::string(lang) == "pt-BR";
        EXPECT_EQ(move->isStartMove, local);
        // Either the strip scrolls or the row layout is enabled, not both.
        EXPECT_EQ(strip->GetComponent<rt::RowLayout>()->enabled(), !local);
        if (local) {
            EXPECT_EQ(move->iconList[0]->sprite(), icons->NubackIcon);
            EXPECT_EQ(move->iconList[3]->sprite(), icons->BancoIcon);
            rt::Transform& first = *move->transformList[1];
            // One frame adds 200 * 0.02 = 4 units: 499 becomes 503, beyond maxMoveDistance of 500.
            // The icon restarts at exactly 0; the extra 3 units are not carried over.
            first.SetLocalPosition({499, 0, 0});
            Frame();  // 200 units a second: past the strip's width
            EXPECT_FLOAT_EQ(first.localPosition().x, 0);
            EXPECT_EQ(move->iconList[0]->sprite(), move->iconList[4]->sprite())
                << "the first icon takes the last one's picture";
            // Measured on the second icon, whose position the test has not set by hand.
            const float before = move->transformList[2]->localPosition().x;
            Frame();
            EXPECT_NEAR(move->transformList[2]->localPosition().x - before, 4, 1e-3);
        } else {
            // Elsewhere the icons for local services are switched off through their own active
            // flag, and the strip stands still.
            for (int hidden : {0, 3, 4}) EXPECT_FALSE(move->iconList[hidden]->object().activeOwn());
            EXPECT_TRUE(move->iconList[1]->object().activeOwn());
        }
        rt::Destroy(strip);
        // Lets the destruction take effect before the next strip is cloned.
        Frame();
    }
}

}  // namespace
