#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "devserver/EconomyConfig.h"
#include "devserver/Player.h"

namespace brimo::devserver {

/// What the player typed into a withdrawal form.
struct PayoutDetails {
    std::string realName;
    std::string account;
    std::string phoneNumber;
};

/// The rules of the reward economy. Works on a player record the caller loads and saves; the
/// random draws come from one seeded generator so that a seed replays the same economy.
class Economy {
  public:
    Economy(EconomyConfig config, std::uint64_t seed);

    const EconomyConfig& config() const { return config_; }

    /// "look/ad": whether the player holds a red packet after asking (a held one stays held).
    bool askRedPacket(Player& p, std::int64_t nowMs);
    /// "cash/v2": opens the held packet and answers the cents paid; 0 when none was held.
    std::int64_t openRedPacket(Player& p);
    /// The amount the next packet of `p` pays, in cents.
    std::int64_t packetCents(const Player& p);

    /// Draws a fresh gold list and remembers it as the player's current one.
    const std::vector<std::int64_t>& handOutGoldList(Player& p, std::int64_t nowMs);
    /// Credits the first `useCount` amounts of the current list (the ones the device reports as
    /// paid out), as far as the pacing allows, and answers the gold credited.
    std::int64_t settleGoldList(Player& p, std::int64_t useCount, std::int64_t nowMs);

    /// Restores the daily bubble count when a new UTC day has begun.
    void refreshBubbles(Player& p, std::int64_t nowMs);
    /// Pays one bubble; 0 when none is left today.
    std::int64_t receiveBubble(Player& p, std::int64_t nowMs);

    /// Why a money withdrawal of `cents` must be refused, in the player's words; none = accept.
    std::optional<std::string> refuseCash(const Player& p, std::int64_t cents,
                                          const PayoutDetails& d) const;
    /// The same for a gold withdrawal, which always takes `goldCashLimit` gold.
    std::optional<std::string> refuseGoldCash(const Player& p, const PayoutDetails& d) const;

    /// Whether this request is to be answered with a "TIPS" message.
    bool drawTips();

  private:
    double uniform01();
    std::int64_t uniformInt(std::int64_t lo, std::int64_t hi);

    EconomyConfig config_;
    std::mutex mutex_;
    std::mt19937_64 rng_;
};

}  // namespace brimo::devserver
