#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "runtime/app/EngineSystem.h"

namespace brimo {

class GameHost;

/// A seeded player for economy measurements: drops balls at a human pace, aiming at a ball of
/// the level in hand near the top of the pile with some noise; restarts after a loss; opens
/// every red packet through the rewarded video and closes the video once it has paid; taps
/// bubbles; withdraws money whenever the balance allows. It acts only through the pointer,
/// typed text and clicks on named controls, as a person would, and keeps the figures of the
/// session line. Every choice comes from its own seed and the simulated clock.
class SessionBot : public rt::EngineSystem {
  public:
    SessionBot(GameHost& host, std::uint64_t seed, double minutes);
    ~SessionBot() override;

    void OnBeginFrame() override;

    /// The session line: one compact JSON object.
    nlohmann::ordered_json SessionLine() const;

    /// The admin view of one player on the development server at `serverUrl` (its reward
    /// address); "" unless that server is on this machine (127.0.0.1, localhost, [::1]).
    static std::string AdminPlayerUrl(const std::string& serverUrl, long long playerId);

  private:
    void Sample(const nlohmann::ordered_json& report, double now);
    void Decide(const nlohmann::ordered_json& report, double now);
    bool HandleOverlays(double now);
    bool HandleRedPanel(const nlohmann::ordered_json& report, const std::string& panel, double now);
    bool HandleWindows(const std::vector<std::string>& windows, double now);
    void Drop(double now);
    /// Clicks an active control after the bot's reaction time; true when it was clicked.
    bool ClickWhenReady(const std::string& path, double now);
    bool Click(const std::string& path);
    bool Type(const std::string& path, const std::string& text);
    double Uniform(double low, double high);
    /// With --bot-shots: a picture of the first time `moment` happens.
    void Shot(const std::string& moment);
    void Wait(double now, double low, double high) { nextActAt_ = now + Uniform(low, high); }
    /// At the end: the balances the game shows and the ones the server holds.
    void ReadBalances();

    GameHost& host_;
    const std::uint64_t seed_;
    const double minutes_;
    std::mt19937_64 rng_;

    double nextDecisionAt_ = 0;
    double nextActAt_ = 0;
    bool clickBlocked_ = false;  // the last click found its control covered
    double nextDropAt_ = 0;

    // Red packets.
    bool packetShown_ = false;
    double packetSince_ = 0;
    double openClickedAt_ = -1;
    // The ad overlay: when its countdown ended.
    std::optional<double> adOverSince_;
    bool splashShown_ = false;
    bool bannerShown_ = false;
    double bannerSeconds_ = 0, lastOverlayLook_ = 0;
    // Withdrawal: a visit of the form types each field once, then submits.
    bool withdrawing_ = false;
    int typedFields_ = 0;
    std::optional<double> submittedAt_;
    bool subInfoCounted_ = false;
    double withdrawAgainAt_ = 0;

    // Figures of the session line.
    int games_ = 1;
    int drops_ = 0;
    int merges_ = 0;
    int bestScore_ = 0;
    int packetsOffered_ = 0;
    int packetsOpenedAtStart_ = -1;
    int packetsOpened_ = 0;
    long long moneyCents_ = 0, lastMoneyCents_ = -1;
    long long gold_ = 0, lastGold_ = -1;
    // Until the login answer is in, the balances are what the device and the server kept
    // from earlier sessions: a base, not earnings.
    bool balancesSettled_ = false;
    long long goldAtLogin_ = -1;  // what the login stated, earned by earlier sessions
    long long withdrawnCents_ = 0;
    int bubbles_ = 0;
    int splashes_ = 0;
    int banners_ = 0;
    int moneyWithdrawals_ = 0, goldWithdrawals_ = 0;
    nlohmann::ordered_json adsShown_ = nlohmann::ordered_json::object();
    int cashLimit_ = 100;
    std::map<std::string, std::optional<double>> reachable_;
    nlohmann::ordered_json timeline_ = nlohmann::ordered_json::array();
    int nextSampleMinute_ = 0;
    bool stopped_ = false;
    std::vector<std::string> shots_;
    // The balances at the end; the server's are unknown when they could not be read.
    nlohmann::ordered_json balances_;
};

}  // namespace brimo
