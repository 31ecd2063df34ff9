/*
 * Answers reward requests through a table that pairs each path with a validator and an action. A
 * request passes the header checks, then its validator, and only then is a transaction opened. In
 * it the player is resolved, the action changes that player in memory and builds the reply, and
 * the player is saved before the commit. Actions therefore never save the player themselves, but
 * withdrawal orders they insert directly, in the same transaction. A "TIPS" draw can end the
 * request before a player is resolved.
 */
#include "devserver/RewardApi.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>

#include "devserver/PersonalData.h"
#include "devserver/PlayerStore.h"
#include "devserver/RequestGate.h"
#include "devserver/RequestFields.h"
#include "devserver/Uuid.h"
#include "devserver/WithdrawalStore.h"

namespace brimo::devserver {

namespace {

using nlohmann::json;
using F = RequestFields;

constexpr std::size_t kMaxHeader = 256;

/// One request being answered: the player it acts for and what it may touch.
struct Exchange {
    // Changed in place by the actions; `handle` saves it once the action has returned.
    Player& player;
    const json& body;
    std::int64_t nowMs;
    Economy& economy;
    Database::Transaction& tx;
};

// For replies only: balances stay whole cents, and 1234 cents go out as 12.34.
double yuan(std::int64_t cents) {
    return static_cast<double>(cents) / 100.0;
}

// Blank, invisible or control characters fill no field in: such a field reads as empty.
PayoutDetails payout(const json& body, const char* accountKey) {
    return {PersonalData::payoutText(F::optString(body, "realName")),
            PersonalData::payoutText(F::optString(body, accountKey)),
            PersonalData::payoutText(F::optString(body, "phoneNumber"))};
}

// Inserts an order and returns its new uuid. Only the masked forms of `d` are put into the record.
// The caller takes the amount off the balance, and its unit follows `kind`: cents for "cash", gold
// for "gold".
std::string storeOrder(Exchange& x, const char* kind, std::int64_t amount, const PayoutDetails& d) {
    Withdrawal w;
    w.uuid = Uuid::random();
    w.playerId = x.player.id;
    w.kind = kind;
    w.amount = amount;
    w.createdMs = x.nowMs;
    w.nameMasked = PersonalData::maskName(d.realName);
    w.accountMasked = PersonalData::maskAccount(d.account);
    w.phoneMasked = PersonalData::maskPhone(d.phoneNumber);
    WithdrawalStore(x.tx).insert(w);
    return w.uuid;
}

// --- validation: runs before anything is touched --------------------------------------------

void validateNothing(const json&) {}

// Checks more fields than `login` reads: the action itself uses just "appversion" and "channelId".
void validateLogin(const json& b) {
    F::checkStrings(b, {"device", "deviceidfa", "appversion", "deviceudid", "gamePackage",
                        "realGamePackage", "channelId", "IMEI", "OAID", "Android_id"});
}

// Called for its type check alone; the value is dropped, and `lookAd` does not read it.
void validateLookAd(const json& b) {
    F::optInt(b, "currentPassedID");
}

void validateCashTrigger(const json& b) {
    const double cashNum = F::optNumber(b, "cashNum");
    // The upper bound also keeps the conversion to cents in `cashTrigger` well inside 64 bits: 1e9
    // yuan are 1e11 cents.
    if (cashNum < 0 || cashNum > 1e9) throw BadRequest("\"cashNum\" is out of range");
    F::checkStrings(b, {"aliPayAccount", "phoneNumber", "realName"});
}

void validateGoldList(const json& b) {
    F::optInt(b, "currentGold");
    F::optInt(b, "useCount");
}

void validateGoldCash(const json& b) {
    F::optInt(b, "cashId");
    F::checkStrings(b, {"account", "phoneNumber", "realName"});
}

// --- actions: run inside the request's transaction ------------------------------------------

std::optional<json> login(Exchange& x) {
    auto& p = x.player;
    p.appVersion = F::optString(x.body, "appversion");
    p.channel = F::optString(x.body, "channelId");
    // Both economy calls come before the reply is built, so the bubbles and gold it reports are
    // those left after them.
    x.economy.refreshBubbles(p, x.nowMs);
    const auto& list = x.economy.handOutGoldList(p, x.nowMs);
    return json{
        {"id", p.id},
        {"hasRedPacket", p.hasRedPacket},
        {"sumCash", yuan(p.cents)},
        {"surplusTurntableNum", 0},
        {"surplusBubbleCount", p.bubblesLeft},
        {"cashLimit", x.economy.config().cashLimit},
        {"currentGold", p.gold},
        {"goldList", json(list).dump()}};  // a text holding the array, as the client reads it
}

std::optional<json> lookAd(Exchange& x) {
    return json{{"hasRedPacket", x.economy.askRedPacket(x.player, x.nowMs)}};
}

std::optional<json> cash(Exchange& x) {
    // Opened in a statement of its own, so that "sumCash" and "hasRedPacket" below are read after
    // the packet has changed the player.
    const std::int64_t paid = x.economy.openRedPacket(x.player);
    return json{{"redMoney", yuan(paid)},
                {"sumCash", yuan(x.player.cents)},
                {"hasRedPacket", x.player.hasRedPacket},
                {"isIndulge", false}};
}

std::optional<json> cashTrigger(Exchange& x) {
    // Rounded, not truncated: 0.29 * 100 is slightly below 29 in floating point and would
    // otherwise become 28 cents.
    const auto cents =
        static_cast<std::int64_t>(std::llround(F::optNumber(x.body, "cashNum") * 100));
    const auto details = payout(x.body, "aliPayAccount");
    // A refusal is an ordinary reply with "isCash" false and the reason in "TIP"; it returns
    // before anything is deducted or ordered.
    if (const auto tip = x.economy.refuseCash(x.player, cents, details))
        return json{
            {"isCash", false}, {"surplusCash", yuan(x.player.cents)}, {"uuid", ""}, {"TIP", *tip}};
    // The deduction reaches the database when `handle` saves the player, under the same commit as
    // the order below, so one is not stored without the other.
    x.player.cents -= cents;
    const auto uuid = storeOrder(x, "cash", cents, details);
    return json{
        {"isCash", true}, {"surplusCash", yuan(x.player.cents)}, {"uuid", uuid}, {"TIP", ""}};
}

std::optional<json> cashRecord(Exchange& x) {
    const auto last = WithdrawalStore(x.tx).last(x.player.id, "cash");
    if (!last) return std::nullopt;  // an empty body: the client then shows no record
    return json{{"uuid", last->uuid},
                {"cashNum", last->amount / 100},
                {"createTime", std::to_string(last->createdMs)}};
}

std::optional<json> goldList(Exchange& x) {
    // The reported "useCount" is settled before the next list is handed out, and "currentGold" is
    // read after both steps.
    x.economy.settleGoldList(x.player, F::optInt(x.body, "useCount"), x.nowMs);
    const auto& list = x.economy.handOutGoldList(x.player, x.nowMs);
    return json{{"currentGold", x.player.gold}, {"goldList", list}};
}

std::optional<json> bubble(Exchange& x) {
    const std::int64_t gold = x.economy.receiveBubble(x.player, x.nowMs);
    return json{{"currentGold", x.player.gold},
                {"surplusBubbleCount", x.player.bubblesLeft},
                {"gold", gold}};
}

// The price is the configured `goldCashLimit`, never an amount from the request. Accepted and
// refused requests share one reply shape: a refusal leaves `uuid` empty and fills "TIP".
std::optional<json> goldCash(Exchange& x) {
    auto& p = x.player;
    const auto details = payout(x.body, "account");
    const auto tip = x.economy.refuseGoldCash(p, details);
    std::string uuid;
    if (!tip) {
        p.gold -= x.economy.config().goldCashLimit;
        uuid = storeOrder(x, "gold", x.economy.config().goldCashLimit, details);
    }
    return json{{"result", !tip},        {"isCash", !tip}, {"surplusCash", p.cents / 100},
                {"currentGold", p.gold}, {"uuid", uuid},   {"TIP", tip.value_or("")}};
}

// `validate` throws BadRequest to refuse a body, while no transaction is open yet. `act` returns
// nullopt to answer with an empty body.
struct Route {
    const char* path;
    void (*validate)(const json&);
    std::optional<json> (*act)(Exchange&);
};

// Both `paths` and `handle` read this table, so an entry added here is listed and served without
// further changes.
constexpr Route kRoutes[] = {
    {"login/v2", validateLogin, login},
    {"look/ad/v2", validateLookAd, lookAd},
    {"cash/v2", validateNothing, cash},
    {"cash/trigger/v2", validateCashTrigger, cashTrigger},
    {"cash/record/v2", validateNothing, cashRecord},
    {"gold/list", validateGoldList, goldList},
    {"bubble/receive", validateNothing, bubble},
    {"gold/cash", validateGoldCash, goldCash},
};

}  // namespace

RewardApi::RewardApi(Database& db, Economy& economy, std::function<std::int64_t()> clock)
    : db_(db), economy_(economy), clock_(std::move(clock)) {}

const std::vector<std::string>& RewardApi::paths() {
    static const std::vector<std::string> paths = [] {
        std::vector<std::string> out;
        for (const auto& r : kRoutes) out.emplace_back(r.path);
        return out;
    }();
    return paths;
}

HttpReply RewardApi::handle(std::string_view path, std::string_view gamePackage,
                            std::string_view device, std::string_view body,
                            std::optional<std::int64_t> clientNowMs) {
    const Route* route = nullptr;
    for (const auto& r : kRoutes)
        if (path == r.path) route = &r;
    if (!route) return HttpReply::text(404, "no such request\n");

    if (gamePackage.empty() || device.empty())
        return HttpReply::text(400, "the headers gamePackage and deviceudid are required\n");
    if (gamePackage.size() > kMaxHeader || device.size() > kMaxHeader)
        return HttpReply::text(400, "header too long\n");
    if (RequestGate::hasControlCharacters(gamePackage) || RequestGate::hasControlCharacters(device))
        return HttpReply::text(400, "control characters in gamePackage or deviceudid\n");

    json request;
    try {
        // Validators use the same typed readers as the actions, so a wrong type is caught here and
        // answered with 400. Thrown inside the transaction below, a BadRequest would leave this
        // function uncaught. A field that an action starts to read should therefore be added to
        // its validator too.
        request = F::parseObject(body);
        F::requireInt(request, "userID");
        route->validate(request);
    } catch (const BadRequest& e) {
        return HttpReply::text(400, std::string(e.what()) + "\n");
    }

    std::optional<json> reply;
    Player player;
    bool tips = false;
    db_.run([&](Database::Transaction& tx) {
        PlayerStore players(tx);
        // The probability is tested first, so that with tips switched off no draw is taken. When
        // one hits, the commit keeps the draw, and the request ends with no player resolved and no
        // action run.
        if (economy_.config().tipsProbability > 0.0 &&
            economy_.drawTips(device, players.takeTipsDraw(device))) {
            tips = true;
            tx.commit();
            return;
        }
        const std::int64_t now = clientNowMs ? *clientNowMs : clock_();
        player = players.resolve(F::optInt(request, "userID"), device, gamePackage, now);
        Exchange exchange{player, request, now, economy_, tx};
        // The order matters: the action changes `player`, `save` writes the result, and the commit
        // makes it last. An exception from the action skips both later steps.
        reply = route->act(exchange);
        players.save(player);
        tx.commit();
    });
    if (tips) return HttpReply::text(200, "TIPS:" + economy_.config().tipsMessage);
    return HttpReply::json(reply ? reply->dump() : std::string(), player.id);
}

}  // namespace brimo::devserver
