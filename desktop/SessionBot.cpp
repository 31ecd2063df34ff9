#include "desktop/SessionBot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "desktop/AdSimulatorOverlay.h"
#include "desktop/GameHost.h"
#include "game/BallBase.h"
#include "game/BallManager.h"
#include "game/GameCtrl.h"
#include "game/GameScriptSupport.h"
#include "red_packet/GoldListManager.h"
#include "red_packet/RedEnvelopeManager.h"
#include "runtime/app/Engine.h"
#include "runtime/core/Scene.h"
#include "runtime/core/SceneObject.h"
#include "runtime/input/Input.h"
#include "runtime/log/Log.h"
#include "runtime/net/Http.h"
#include "runtime/time/Time.h"
#include "runtime/ui/Graphic.h"
#include "runtime/ui/InputField.h"
#include "runtime/ui/PointerRouter.h"

namespace brimo {

using Json = nlohmann::ordered_json;

namespace {

// How often the bot looks at the screen: a person does not react within a frame.
constexpr double kLookEverySeconds = 0.1;
// A packet whose video never becomes ready is given up after this long.
constexpr double kGiveUpPacketSeconds = 30;
// A withdrawal the server leaves unanswered, or refuses, is left for this long.
constexpr double kWithdrawRetrySeconds = 60;
// How long the form may stay up after Submit before the bot closes it and puts the withdrawal off.
constexpr double kSubmitAnswerSeconds = 10;
// Half the board's width the bot aims within when no ball fits.
constexpr float kBoardHalfWidth = 3.4f;

// What the bot types into the payout form: made up, the same for every session.
constexpr const char* kName = "测试玩家";
constexpr const char* kAccount = "bot@example.com";
constexpr const char* kPhone = "13800000000";

// The payout form's fields in the order a person fills them in.
const char* const kFormFields[][2] = {
    {"RedEnvelope/fillInfo/nameInput", kName},
    {"RedEnvelope/fillInfo/acountInput", kAccount},
    {"RedEnvelope/fillInfo/PhoneRow/phoneInput", kPhone},
};

rt::SceneObject* ActiveControl(const std::string& path) {
    rt::SceneObject* control = rt::PointerRouter::FindControlByPath(path);
    return control && control->activeInTree() && rt::PointerRouter::current() ? control : nullptr;
}

// Rounds instead of truncating: 0.29 * 100 is slightly below 29 in binary floating point and would
// otherwise lose a cent.
long long Cents(double yuan) {
    return std::llround(yuan * 100.0);
}

double Round2(double x) {
    return std::round(x * 100.0) / 100.0;
}

// Gives keys such as "gold 1000000". SessionLine reads the amount back from behind the space, so
// kind must not contain one.
std::string LevelKey(const char* kind, long long amount) {
    return std::string(kind) + " " + std::to_string(amount);
}

}  // namespace

SessionBot::SessionBot(GameHost& host, std::uint64_t seed, double minutes)
    : host_(host),
      seed_(seed),
      minutes_(minutes),
      rng_(seed ^ 0xB07B07B07ull) {
    nextDropAt_ = Uniform(1.0, 3.0);
}

SessionBot::~SessionBot() = default;

// Every call advances rng_, so adding, removing or reordering calls changes all later choices of a
// session with the same seed.
double SessionBot::Uniform(double low, double high) {
    return low + (high - low) * std::generate_canonical<double, 53>(rng_);
}

// Saves one screenshot per moment name and does nothing without a target directory. The number is
// the order of first appearance: if "packet" is the second moment seen, its file is 02-packet.png.
void SessionBot::Shot(const std::string& moment) {
    const std::filesystem::path& dir = host_.options().botShots;
    if (dir.empty() || std::find(shots_.begin(), shots_.end(), moment) != shots_.end()) return;
    shots_.push_back(moment);
    char name[64];
    std::snprintf(name, sizeof name, "%02zu-%s.png", shots_.size(), moment.c_str());
    // With an error code, a directory that cannot be created does not throw here.
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    host_.SaveScreenshot(dir / name);
}

bool SessionBot::Click(const std::string& path) {
    rt::SceneObject* control = ActiveControl(path);
    if (!control) return false;
    if (rt::PointerRouter::current()->Click(*control)) return true;
    clickBlocked_ = true;  // something lies over it
    return false;
}

bool SessionBot::Type(const std::string& path, const std::string& text) {
    rt::SceneObject* control = ActiveControl(path);
    auto* field = control ? control->GetComponent<rt::InputField>() : nullptr;
    if (!field || !rt::PointerRouter::current()->Click(*control) || !field->isFocused())
        return false;
    rt::Input::TextInput(text);
    return true;
}

// True means clicked or still waiting, false means the click was tried and failed. A caller that
// counts clicks has to rule out the waiting case itself.
bool SessionBot::ClickWhenReady(const std::string& path, double now) {
    if (now < nextActAt_) return true;  // busy: still reacting
    if (!Click(path)) return false;
    Wait(now, 0.5, 1.5);
    return true;
}

void SessionBot::OnBeginFrame() {
    const double now = rt::Time::state().realtime;
    if (stopped_ || now + 1e-9 < nextDecisionAt_) return;
    nextDecisionAt_ = now + kLookEverySeconds;
    const Json report = host_.Report();
    Sample(report, now);
    if (now >= minutes_ * 60.0 - 1e-9) {
        stopped_ = true;
        ReadBalances();
        engine()->RequestQuit();
        return;
    }
    Decide(report, now);
}

void SessionBot::Sample(const Json& report, double now) {
    merges_ = std::max(merges_, report.value("merges", 0));
    bestScore_ = std::max(bestScore_, report.value("score", 0));
    bubbles_ = report.value("bubbles_paid", 0);
    const int opened = report.value("red_opened", 0);
    if (packetsOpenedAtStart_ < 0) packetsOpenedAtStart_ = opened;
    packetsOpened_ = opened - packetsOpenedAtStart_;
    if (report.contains("ads_shown")) adsShown_ = report["ads_shown"];

    // Earned figures count every rise of the balance; a withdrawal lowers it and earns nothing.
    // What the balances held when the session began (stored on the device, restored by the
    // login) was earned by earlier sessions: it is the base the rises are counted from.
    const vexa::RedEnvelopeManager* manager = vexa::RedEnvelopeManager::Instance();
    const bool loggedIn = manager && manager->isLoginSuccess;
    const long long cents = Cents(report.value("money", 0.0));
    const long long gold = report.value("gold", 0LL);
    if (balancesSettled_) {
        if (cents > lastMoneyCents_) moneyCents_ += cents - lastMoneyCents_;
        if (gold > lastGold_) gold_ += gold - lastGold_;
    }
    if (loggedIn && goldAtLogin_ < 0) goldAtLogin_ = gold;
    balancesSettled_ = loggedIn;
    lastMoneyCents_ = cents;
    lastGold_ = gold;

    if (loggedIn) cashLimit_ = manager->cashLimit;
    const double minute = Round2(now / 60.0);
    auto reach = [&](const std::string& key, bool reached) {
        auto& at = reachable_[key];
        if (!at && reached) at = minute;
    };
    for (long long yuan : {static_cast<long long>(cashLimit_), 100LL, 200LL})
        reach(LevelKey("money", yuan), cents >= yuan * 100);
    reach(LevelKey("gold", 1000000), gold >= 1000000);

    int ads = splashes_;  // full-screen ads; the banner stays up
    for (const auto& [kind, n] : adsShown_.items()) ads += n.get<int>();
    while (nextSampleMinute_ <= static_cast<int>(std::floor(minutes_ + 1e-9)) &&
           now + 1e-9 >= nextSampleMinute_ * 60.0) {
        Json kinds = adsShown_;
        kinds["splash"] = splashes_;
        timeline_.push_back(Json{{"min", nextSampleMinute_},
                                 {"money_cents", moneyCents_},
                                 {"gold", gold_},
                                 {"ads", ads},
                                 {"ads_by_kind", kinds},
                                 {"banner_minutes", Round2(bannerSeconds_ / 60.0)},
                                 {"withdrawn_cents", withdrawnCents_}});
        ++nextSampleMinute_;
    }
}

bool SessionBot::HandleOverlays(double now) {
    rt::Scene& scene = engine()->scene();
    // The simulated network's banner box: each time it comes up counts as one banner.
    rt::SceneObject* banner = scene.FindRoot("AdBanner");
    const bool bannerUp = banner && banner->activeInTree() && !banner->IsDestroyPending();
    if (bannerUp && !bannerShown_) ++banners_;
    if (bannerShown_) bannerSeconds_ += now - lastOverlayLook_;
    lastOverlayLook_ = now;
    bannerShown_ = bannerUp;
    const bool splash = scene.FindFirst<AdSplash>() != nullptr;
    if (splash && !splashShown_) ++splashes_;
    splashShown_ = splash;
    if (splash) return true;  // it goes away by itself
    if (AdOverlay* overlay = scene.FindFirst<AdOverlay>(); overlay && AdOverlay::IsOpen()) {
        // A player waits for the end of the video, then closes it.
        if (overlay->remaining() > 0) {
            Shot("video");
            adOverSince_.reset();
            return true;
        }
        if (!adOverSince_) {
            Shot("video-over");
            adOverSince_ = now;
            Wait(now, 0.3, 1.2);
        }
        ClickWhenReady("AdOverlay/close", now);
        return true;
    }
    adOverSince_.reset();
    if (ActiveControl("RatePrompt(Clone)/Panel/Later")) {
        ClickWhenReady("RatePrompt(Clone)/Panel/Later", now);
        return true;
    }
    return false;
}

bool SessionBot::HandleRedPanel(const Json& report, const std::string& panel, double now) {
    const bool packet = panel == "waitOpen";
    if (packet && !packetShown_) {
        ++packetsOffered_;
        packetSince_ = now;
        openClickedAt_ = -1;
        Wait(now, 0.8, 2.0);  // reads the panel first
    }
    packetShown_ = packet;
    if (panel.empty()) {
        if (submittedAt_ || typedFields_) withdrawing_ = false;
        typedFields_ = 0;
        submittedAt_.reset();
        subInfoCounted_ = false;
        return false;
    }
    if (now < nextActAt_) return true;
    if (panel == "waitOpen") {
        Shot("packet");
        // New players open at once; the others need the video to be ready.
        const bool canOpen =
            report.value("ad_reward_ready", false) || report.value("money", 0.0) < 0.5;
        if (canOpen && (openClickedAt_ < 0 || now - openClickedAt_ > 3.0)) {
            if (Click("RedEnvelope/waitOpen/waitOpenClickButton")) {
                openClickedAt_ = now;
                Wait(now, 0.3, 0.8);
            }
        } else if (openClickedAt_ < 0 && now - packetSince_ > kGiveUpPacketSeconds) {
            ClickWhenReady("RedEnvelope/waitOpen/waitOpenClose", now);
        }
    } else if (panel == "haveOpen") {
        Shot(withdrawing_ ? "balance" : "opened");
        const bool enough = Cents(report.value("money", 0.0)) >= cashLimit_ * 100LL;
        if (withdrawing_ && enough)
            ClickWhenReady("RedEnvelope/haveOpen/haveOpenGetCashImg", now);
        else {
            withdrawing_ = false;
            ClickWhenReady("RedEnvelope/haveOpen/haveOpenClose", now);
        }
    } else if (panel == "fillInfo") {
        if (typedFields_ < static_cast<int>(std::size(kFormFields))) {
            const auto& [path, text] = kFormFields[typedFields_];
            // The form keeps what an earlier withdrawal filled in; a person leaves that be.
            rt::SceneObject* control = ActiveControl(path);
            auto* field = control ? control->GetComponent<rt::InputField>() : nullptr;
            if (field && !field->text().empty()) {
                ++typedFields_;
            } else if (Type(path, text)) {
                ++typedFields_;
                Wait(now, 0.8, 2.0);
            }
        } else if (!submittedAt_) {
            Shot("form");
            if (Click("RedEnvelope/fillInfo/Submit")) submittedAt_ = now;
            Wait(now, 0.5, 1.0);
        } else if (now - *submittedAt_ > kSubmitAnswerSeconds) {
            // Refused (a toast says why) or never answered: leave the form, try later.
            withdrawing_ = false;
            withdrawAgainAt_ = now + kWithdrawRetrySeconds;
            ClickWhenReady("RedEnvelope/fillInfo/Close", now);
        }
    } else if (panel == "SubInfo") {
        if (!subInfoCounted_) {
            Shot("submitted");
            ++moneyWithdrawals_;
            withdrawnCents_ += cashLimit_ * 100LL;  // the request asks for the limit
            subInfoCounted_ = true;
            withdrawing_ = false;
            Wait(now, 0.8, 1.5);
            return true;
        }
        ClickWhenReady("RedEnvelope/SubInfo/Close", now);
    } else if (panel == "cashTips") {
        withdrawing_ = false;
        withdrawAgainAt_ = now + kWithdrawRetrySeconds;
        ClickWhenReady("RedEnvelope/cashTips/cashTipsObj/Confirm", now);
    } else if (panel == "cashRecord") {
        ClickWhenReady("RedEnvelope/cashRecord/Close", now);
    }
    return true;
}

bool SessionBot::HandleWindows(const std::vector<std::string>& windows, double now) {
    auto open = [&](const char* name) {
        return std::find(windows.begin(), windows.end(), name) != windows.end();
    };
    if (open("GameLoseWindow")) {
        Shot("game-over");
        // Must come before the click on NextBtn: ClickWhenReady also returns true while waiting,
        // which would count a new game at each look.
        if (now < nextActAt_) return true;
        if (ActiveControl("GameLoseWindow/Panel/Step2/NextBtn")) {
            if (ClickWhenReady("GameLoseWindow/Panel/Step2/NextBtn", now)) {
                ++games_;
                nextDropAt_ = now + Uniform(1.0, 3.0);
            }
        } else {
            ClickWhenReady("GameLoseWindow/Panel/Step1Btn", now);
        }
        return true;
    }
    // Only a screenshot is taken; the bot goes on to the windows below and can keep playing.
    if (open("MergeBrimoWindow")) Shot("win");
    if (open("ReceiveGoldWindow")) {
        Shot("bubble-gold");
        // The simulated native ad may lie over the confirm button; then the close button.
        if (!ClickWhenReady("ReceiveGoldWindow/Panel/confirmBtn", now))
            ClickWhenReady("ReceiveGoldWindow/Panel/closeBtn", now);
        return true;
    }
    // Windows the bot never opens itself: closed the way they offer.
    for (const char* path : {"GoldInfoWindow/Panel/closeBtn", "GoldHelpWindow/Panel/closeBtn",
                             "GetCashWindow/Panel/closeBtn"})
        if (ActiveControl(path)) {
            ClickWhenReady(path, now);
            return true;
        }
    return false;
}

void SessionBot::Drop(double now) {
    BallManager* balls = BallManager::Instance();
    // nextDropAt_ is left as it is when no ball is in hand or the game is over, so the next look
    // tries again.
    if (!balls || !balls->currBall || GameCtrl::IsGameOver()) return;
    BallBase* hand = balls->currBall.get();
    // The highest resting ball of the level in hand: merging there keeps the pile low.
    const BallBase* target = nullptr;
    for (BallBase* ball : engine()->scene().FindAll<BallBase>()) {
        if (ball == hand || ball->Level() != hand->Level() || ball->shootState() != ShootState::End)
            continue;
        if (!target ||
            ball->object().transform().position().y > target->object().transform().position().y)
            target = ball;
    }
    float x;
    // Now and then a player drops without aiming.
    if (target && Uniform(0, 1) < 0.85) {
        // The aiming error grows with the target: a radius of 1.0 gives a standard deviation of
        // 0.35, a radius of 2.0 gives 0.7.
        std::normal_distribution<float> noise(0.0f, 0.35f * target->radius());
        x = target->object().transform().position().x + noise(rng_);
    } else {
        x = static_cast<float>(Uniform(-kBoardHalfWidth, kBoardHalfWidth));
    }
    // Needed for aimed drops as well, since the noise can carry x past the range the ball in hand
    // allows.
    x = hand->ClampX(x);
    // Returning before nextDropAt_ is moved makes the next look try again, with a newly drawn
    // position.
    if (!RunDropAction(Json{{"x", x}})) return;  // the ball is not ready yet
    ++drops_;
    nextDropAt_ = now + Uniform(1.0, 3.0);
}

void SessionBot::Decide(const Json& report, double now) {
    if (HandleOverlays(now)) return;
    // A panel whose button lies under a window is left for the window first.
    const std::string panel = report.value("red_panel", std::string());
    // Cleared before each handler, so that the test after it sees only clicks that handler found
    // covered.
    clickBlocked_ = false;
    if (HandleRedPanel(report, panel, now) && !clickBlocked_) return;
    std::vector<std::string> windows;
    if (report.contains("open_windows"))
        windows = report["open_windows"].get<std::vector<std::string>>();
    clickBlocked_ = false;
    if (HandleWindows(windows, now) && !clickBlocked_) return;
    // Reached when the panel's button was covered and no window settled the matter. Nothing
    // beneath the panel is clicked in that state.
    if (!panel.empty()) return;
    if (now < nextActAt_) return;

    // Withdraw whenever the balance allows, after the login made the limit known.
    const vexa::RedEnvelopeManager* manager = vexa::RedEnvelopeManager::Instance();
    // This starts a withdrawal only. HandleRedPanel carries it on over later looks, through the
    // balance, the form and the confirmation. withdrawAgainAt_ keeps a refused attempt from being
    // repeated at once.
    if (manager && manager->isLoginSuccess && now >= withdrawAgainAt_ &&
        Cents(report.value("money", 0.0)) >= cashLimit_ * 100LL) {
        if (Click("RedEnvelope/getCash")) {
            withdrawing_ = true;
            Wait(now, 0.6, 1.2);
            return;
        }
    }
    // A bubble on the board is worth a tap.
    if (ActiveControl("BubblePlane(Clone)/moveArea/clickBtn")) {
        if (Click("BubblePlane(Clone)/moveArea/clickBtn")) {
            Wait(now, 0.5, 1.2);
            return;
        }
    }
    if (now >= nextDropAt_) Drop(now);
}

std::string SessionBot::AdminPlayerUrl(const std::string& serverUrl, long long playerId) {
    const std::size_t scheme = serverUrl.find("://");
    if (scheme == std::string::npos || playerId <= 0) return "";
    const std::size_t from = scheme + 3;
    const std::size_t path = std::min(serverUrl.find_first_of("/?#", from), serverUrl.size());
    const std::string authority = serverUrl.substr(from, path - from);
    std::string host = authority;
    if (!host.empty() && host.front() == '[')
        host = host.substr(0, host.find(']') + 1);
    else
        host = host.substr(0, host.find(':'));
    // The admin view answers on the server's own machine only; nothing else is asked.
    if (host != "127.0.0.1" && host != "localhost" && host != "[::1]") return "";
    return serverUrl.substr(0, path) + "/admin/players?id=" + std::to_string(playerId);
}

void SessionBot::ReadBalances() {
    const vexa::RedEnvelopeManager* manager = vexa::RedEnvelopeManager::Instance();
    const long long gold = vexa::RedEnvelopeManager::GetPlayerGold();
    // Gold used from the current list is shown before the server learns of it (with the next
    // list, or the next run's login).
    const long long notReported = gold - vexa::GoldListManager::Instance().ServerGoldFigure();
    // A packet's money is shown when its flight lands.
    const long long onItsWay = manager ? manager->MoneyOnItsWay() : 0;
    balances_ = Json{{"game",
                      {{"money_cents", vexa::RedEnvelopeManager::GetPlayerCents()},
                       {"money_on_its_way", onItsWay},
                       {"gold", gold},
                       {"gold_not_reported", notReported}}},
                     {"server", nullptr}};
    const std::string url =
        AdminPlayerUrl(host_.options().serverUrl, manager ? manager->playerId : 0);
    if (url.empty()) return;
    rt::HttpRequest request = rt::HttpRequest::Get(url);
    request.timeout = 5;
    rt::HttpResponse response;
    // The blocking exchange belongs on a worker; the session is over, the frame can wait.
    std::thread reader([&] { response = rt::Http::Shared().SendBlocking(request); });
    reader.join();
    const Json rows = Json::parse(response.body, nullptr, false);
    if (!response.ok() || !rows.is_array()) {
        rt::Log::Warning("the server's balances were not read: " + response.ErrorText());
        return;
    }
    for (const Json& row : rows)
        if (row.is_object() && row.value("id", 0LL) == manager->playerId &&
            row.contains("cents") && row.contains("gold"))
            balances_["server"] = {{"money_cents", row["cents"]}, {"gold", row["gold"]}};
}

Json SessionBot::SessionLine() const {
    Json line;
    if (!host_.options().botLabel.empty()) line["economy"] = host_.options().botLabel;
    if (host_.options().botSession) line["session"] = *host_.options().botSession;
    line["seed"] = seed_;
    line["minutes"] = minutes_;
    line["games"] = games_;
    line["drops"] = drops_;
    line["merges"] = merges_;
    line["best_score"] = bestScore_;
    Json ads = adsShown_;
    ads["splash"] = splashes_;
    ads["banner"] = banners_;
    line["ads"] = ads;
    line["packets_offered"] = packetsOffered_;
    line["packets_opened"] = packetsOpened_;
    line["money_cents"] = moneyCents_;
    // The gold earned is the server's figure when it could be read, less what the login
    // stated (a later day's installation starts from its stored gold): the bot never
    // withdraws gold.
    const Json* server = balances_.contains("server") && balances_["server"].is_object()
                             ? &balances_["server"]
                             : nullptr;
    line["gold"] = server && goldWithdrawals_ == 0
                       ? (*server)["gold"].get<long long>() - std::max(goldAtLogin_, 0LL)
                       : gold_;
    line["bubbles"] = bubbles_;
    line["withdrawals"] = {{"money", moneyWithdrawals_}, {"gold", goldWithdrawals_}};
    line["withdrawn_cents"] = withdrawnCents_;
    line["banner_minutes"] = Round2(bannerSeconds_ / 60.0);
    // Levels in ascending order of kind and amount.
    std::vector<std::pair<std::string, long long>> order;
    for (const auto& [key, at] : reachable_)
        order.emplace_back(key, std::stoll(key.substr(key.find(' ') + 1)));
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
        const bool ma = a.first.rfind("money", 0) == 0, mb = b.first.rfind("money", 0) == 0;
        return ma != mb ? ma : a.second < b.second;
    });
    Json reach = Json::object();
    for (const auto& [key, amount] : order) {
        const auto& at = reachable_.at(key);
        reach[key] = at ? Json(*at) : Json(nullptr);
    }
    line["reachable_min"] = reach;
    line["errors"] = rt::Log::ErrorCount();
    if (!balances_.is_null()) line["balances"] = balances_;
    line["timeline"] = timeline_;
    return line;
}

}  // namespace brimo
