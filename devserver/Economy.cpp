#include "devserver/Economy.h"

#include <algorithm>
#include <cmath>

namespace brimo::devserver {

namespace {

constexpr std::int64_t kDayMs = 86'400'000;

// Takes ASCII digits alone, so a plus sign, space or dash in the number makes it fail.
bool isElevenDigits(const std::string& phone) {
    return phone.size() == 11 &&
           std::all_of(phone.begin(), phone.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// What the game sends from the gold window's forms, which ask for no phone number.
constexpr const char* kNoPhone = "00000000";

constexpr std::uint64_t kPlayerStream = 1;
constexpr std::uint64_t kTipsStream = 2;

std::uint64_t mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

double unit(std::uint64_t bits) {
    return static_cast<double>(bits >> 11) * 0x1.0p-53;
}

// Multiply and shift rather than a library distribution, whose results may change between
// standard libraries; the bias is below span / 2^64.
std::int64_t between(std::uint64_t bits, std::int64_t lo, std::int64_t hi) {
    const auto span = static_cast<std::uint64_t>(hi) - static_cast<std::uint64_t>(lo) + 1;
    if (span == 0) return static_cast<std::int64_t>(bits);  // the whole 64-bit range
    const auto offset =
        static_cast<std::uint64_t>((static_cast<unsigned __int128>(bits) * span) >> 64);
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(lo) + offset);
}

/// Draw number `index` of the stream of `device`: 64 well-mixed bits, the same on any machine.
std::uint64_t draw(std::uint64_t seed, std::string_view device, std::uint64_t stream,
                   std::uint64_t index) {
    std::uint64_t key = 0xCBF29CE484222325ULL;  // FNV-1a of the device
    for (const char ch : device) key = (key ^ static_cast<unsigned char>(ch)) * 0x100000001B3ULL;
    return mix(mix(mix(mix(seed) ^ key) ^ stream) ^ index);
}

}  // namespace

Economy::Economy(EconomyConfig config, std::uint64_t seed)
    : config_(std::move(config)), seed_(seed) {}

double Economy::uniform01(Player& p) {
    return unit(draw(seed_, p.device, kPlayerStream, static_cast<std::uint64_t>(p.draws++)));
}

std::int64_t Economy::uniformInt(Player& p, std::int64_t lo, std::int64_t hi) {
    return between(draw(seed_, p.device, kPlayerStream, static_cast<std::uint64_t>(p.draws++)), lo,
                   hi);
}

bool Economy::askRedPacket(Player& p, std::int64_t nowMs) {
    if (p.hasRedPacket) return true;
    if (p.lastGrantMs != 0 && nowMs - p.lastGrantMs < config_.minGrantIntervalMs) return false;
    const double chance = p.cents < config_.newPlayerCents ? config_.newPlayerGrantProbability
                                                           : config_.grantProbability;
    if (uniform01(p) >= chance) return false;
    p.hasRedPacket = true;
    p.lastGrantMs = nowMs;
    return true;
}

std::int64_t Economy::packetCents(Player& p) {
    if (p.packetsOpened == 0)
        return uniformInt(p, config_.firstPacketMinCents, config_.firstPacketMaxCents);
    const std::int64_t remaining = config_.cashLimit * 100 - p.cents;
    if (remaining <= 0) return config_.minPacketCents;
    // A share of what is still missing: amounts shrink as the limit comes near, and the floor
    // of minPacketCents makes sure the limit is reached in the end.
    const double jitter = 1.0 + config_.packetJitter * (2.0 * uniform01(p) - 1.0);
    const auto amount = static_cast<std::int64_t>(
        std::llround(static_cast<double>(remaining) * config_.packetShare * jitter));
    return std::min(std::clamp(amount, config_.minPacketCents, config_.maxPacketCents), remaining);
}

std::int64_t Economy::openRedPacket(Player& p) {
    if (!p.hasRedPacket) return 0;
    // Must come before `packetsOpened` is raised, because a count of 0 is what selects the
    // first-packet range.
    const std::int64_t cents = packetCents(p);
    p.cents += cents;
    p.packetsOpened += 1;
    p.hasRedPacket = false;
    return cents;
}

const std::vector<std::int64_t>& Economy::handOutGoldList(Player& p, std::int64_t nowMs) {
    p.goldList.clear();
    p.goldListMs = nowMs;
    const auto last = static_cast<std::int64_t>(config_.goldAmounts.size()) - 1;
    for (int i = 0; i < config_.goldListLength; ++i)
        p.goldList.push_back(config_.goldAmounts[static_cast<std::size_t>(uniformInt(p, 0, last))]);
    return p.goldList;
}

// With an interval of 3000, a list handed out at 10000 and five amounts reported at 16000, the
// slots are 10000, 13000, 16000 and 19000; the fifth, 22000, lies beyond 16000 + 3000, so four are
// credited. `goldNextMs` outlives the list, so fetching a new one does not restart the pacing.
std::int64_t Economy::settleGoldList(Player& p, std::int64_t useCount, std::int64_t nowMs) {
    const auto used = static_cast<std::size_t>(
        std::clamp<std::int64_t>(useCount, 0, static_cast<std::int64_t>(p.goldList.size())));
    const std::int64_t interval = config_.goldIntervalMs;
    std::int64_t credited = 0;
    for (std::size_t i = 0; i < used; ++i) {
        // An amount is used no sooner than its list arrived and one interval after the one
        // before it. A device may run one amount ahead: a restarted game does not remember
        // when it paid the last one.
        const std::int64_t earned = std::max(p.goldNextMs, p.goldListMs);
        if (interval > 0) {
            if (earned > nowMs + interval) break;
            p.goldNextMs = earned + interval;
        }
        credited += p.goldList[i];
    }
    p.gold += credited;
    // The used amounts are paid; what is left can no longer be claimed with a later count.
    p.goldList.clear();
    return credited;
}

// Compares for a different day, not a later one, and sets the count afresh, so unused bubbles do
// not carry over.
void Economy::refreshBubbles(Player& p, std::int64_t nowMs) {
    const std::int64_t day = nowMs / kDayMs;
    if (p.bubbleDay == day) return;
    p.bubbleDay = day;
    p.bubblesLeft = config_.bubblesPerDay;
}

std::int64_t Economy::receiveBubble(Player& p, std::int64_t nowMs) {
    refreshBubbles(p, nowMs);
    if (p.bubblesLeft <= 0) return 0;
    p.bubblesLeft -= 1;
    const std::int64_t gold = uniformInt(p, config_.bubbleGoldMin, config_.bubbleGoldMax);
    p.gold += gold;
    return gold;
}

std::optional<std::string> Economy::refuseCash(const Player& p, std::int64_t cents,
                                               const PayoutDetails& d) const {
    if (d.realName.empty()) return "请输入真实姓名";
    if (d.account.empty()) return config_.abroad() ? "请输入收款账号" : "请输入支付宝账号";
    if (!config_.abroad() && !isElevenDigits(d.phoneNumber) && d.phoneNumber != kNoPhone)
        return "请输入正确的手机号";
    if (cents < config_.cashLimit * 100)
        return "提现金额需达到" + std::to_string(config_.cashLimit) + "元";
    if (cents > p.cents) return "余额不足，暂时无法提现";
    return std::nullopt;
}

// Asks for no phone number in either variant; a balance exactly at the limit passes.
std::optional<std::string> Economy::refuseGoldCash(const Player& p, const PayoutDetails& d) const {
    if (d.realName.empty()) return "请输入真实姓名";
    if (d.account.empty()) return "请输入收款账号";
    if (p.gold < config_.goldCashLimit)
        return "金币达到" + std::to_string(config_.goldCashLimit) + "才可提现";
    return std::nullopt;
}

bool Economy::drawTips(std::string_view device, std::int64_t index) const {
    return unit(draw(seed_, device, kTipsStream, static_cast<std::uint64_t>(index))) <
           config_.tipsProbability;
}

}  // namespace brimo::devserver
