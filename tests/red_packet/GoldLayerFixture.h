#pragma once

#include <map>
#include <string>
#include <vector>

#include "red_packet/BubblePlane.h"
#include "red_packet/GoldPlane.h"
#include "red_packet/RedEnvelopeManager.h"
#include "tests/red_packet/RewardLayerFixture.h"

namespace brimo::test {

/// The reward layer with its gold, bubble and flight assets, a 1080 × 1920 screen, the app's
/// clock following the simulated one, tracking calls recorded and a stand-in for the cash
/// window that records the withdrawal chosen.
class GoldLayerFixture : public RewardLayerFixture {
  protected:
    struct Tracked {
        std::string event;
        std::map<std::string, std::string> parameters;
    };

    void SetUp() override;
    void TearDown() override;

    /// A configuration with gold and bubbles paced by the given seconds.
    vexa::RedPacketConfig GoldConfig(float goldInterval = 3, float bubbleInterval = 100) const;
    /// Logs in with `loginBody` as the answer (after cloning a gold counter when asked).
    vexa::RedEnvelopeManager* Login(const std::string& loginBody, vexa::RedPacketConfig config,
                                    bool withCounter = true);
    vexa::GoldPlane* MakeCounter();
    /// A bubble from the built-in template, or from a small one with this area and radius.
    vexa::BubblePlane* MakeBubble();
    vexa::BubblePlane* MakeBubble(rt::Vec2 area, float radius);

    /// Simulated seconds since the engine started.
    static double Now();
    /// Runs frames until Now() has reached `seconds`.
    void RunUntil(double seconds);
    void RunFor(double seconds) { RunUntil(Now() + seconds); }
    /// Live scene objects named "Gold" (flying coins).
    int CoinsInFlight() const;
    static std::string Loc(const std::string& key);
    /// The last toast shown.
    static std::string Toast();

    std::vector<Tracked> tracked_;
    /// The withdrawals the cash window was opened for (GoldInfoWindow::GoldInfoCashType).
    static std::vector<int>& CashWindowOpens();
};

}  // namespace brimo::test
