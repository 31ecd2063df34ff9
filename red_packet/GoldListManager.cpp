/*
 * Hands out gold amounts from a server list and keeps the shown counter in step with the server's
 * own figure. A merge calls CheckGoldList, which pays the next amount through ShowGoldReward or,
 * with the list empty, asks for a new one through SyncGoldData; the answer comes back to
 * ReceiveGoldListMsg. The used_ entries, owed_ and the counter must change together, because
 * ApplyServerGold works out the counter from them.
 */
#include "red_packet/GoldListManager.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

#include "net/Requests.h"
#include "red_packet/RedEnvelopeManager.h"
#include "red_packet/RedPacketRedMoveManager.h"
#include "runtime/app/Engine.h"
#include "runtime/log/Log.h"
#include "runtime/storage/Prefs.h"

namespace vexa {

using VexaGames::Utils::GameUtils;

// Each access passes through StartRun, so state of an earlier run is dropped before a caller sees
// it.
GoldListManager& GoldListManager::Instance() {
    GoldListManager& keeper = Singleton<GoldListManager>::Instance();
    keeper.StartRun();
    return keeper;
}

void GoldListManager::StartRun() {
    const rt::Engine* engine = rt::Engine::Current();
    const std::uint64_t run = engine ? engine->serial() : 0;
    // The engine's serial identifies the run; within the same run this returns at once and keeps
    // the state.
    if (run == run_) return;
    run_ = run;
    remainList.clear();
    // Amounts of the last run's list that were used and never reported: the login waits
    // until they are.
    useCount =
        std::max(0, rt::Prefs::Instance().GetInt(RedEnvelopeManager::PLAYER_GOLD_USE_KEY(), 0));
    isSendMsg = false;
    isShowReward = false;
    isAddingGold = false;
    endPos = {};
    lastShowDateTime = DateTime::min();
    gcGoldList = {};
    used_.clear();
    list_ = 0;
    owed_ = 0;
}

void GoldListManager::SetUseCount(int count) {
    useCount = count;
    rt::Prefs::Instance().SetInt(RedEnvelopeManager::PLAYER_GOLD_USE_KEY(), count);
}

// Amounts that landed are simply forgotten, as the server's next figure includes them. With 10
// landed and 20 still flying, owed_ grows by 20.
void GoldListManager::ReportedAll() {
    for (const Used& u : used_)
        if (!u.landed) owed_ += u.amount;
    used_.clear();
    ++list_;
    SetUseCount(0);
}

std::int64_t GoldListManager::LandedUnreported() const {
    std::int64_t unreported = 0;
    for (const Used& u : used_)
        if (u.landed) unreported += u.amount;
    return unreported;
}

// With a server figure of 1000, 30 landed but unreported and 20 owed, the counter becomes 1000 +
// 30 - 20 = 1010. It never goes below zero.
void GoldListManager::ApplyServerGold(std::int64_t currentGold) {
    RedEnvelopeManager::SetPlayerGold(
        std::max<std::int64_t>(0, currentGold + LandedUnreported() - owed_));
}

// The reverse of ApplyServerGold: a counter of 1010 with 30 unreported and 20 owed gives 1000
// again.
std::int64_t GoldListManager::ServerGoldFigure() const {
    return RedEnvelopeManager::GetPlayerGold() - LandedUnreported() + owed_;
}

void GoldListManager::OweGold(std::int64_t gold) {
    if (gold > 0) owed_ += gold;
}

// Moves gold from owed to shown, so as long as that much was owed, ServerGoldFigure stays the
// same.
void GoldListManager::PayOwedGold(std::int64_t gold) {
    owed_ = std::max<std::int64_t>(0, owed_ - gold);
    RedEnvelopeManager::SetPlayerGold(RedEnvelopeManager::GetPlayerGold() + gold);
}

void GoldListManager::Init(const GCLogin& gcLogin) {
    // The login hands out a new list; the one before was reported before it was asked for.
    ReportedAll();
    // Must follow ReportedAll, or landed amounts the server already counts would be added a second
    // time.
    if (gcLogin.currentGold) ApplyServerGold(*gcLogin.currentGold);
    remainList.clear();
    for (int amount : gcLogin.GoldList()) remainList.push_back(amount);
}

void GoldListManager::CheckGoldList(rt::Vec3 pos) {
    if (isSendMsg || isAddingGold) return;
    float interval = 3;
    if (RedEnvelopeManager* manager = RedEnvelopeManager::Instance())
        if (manager->redPacketConfig) interval = manager->redPacketConfig->abroad_GoldInterval;
    const DateTime now = GameUtils::ConvertTimeMillis(GameUtils::CurrentTimeMillis());
    // DateTime::min() means no check was accepted yet in this run, so the first one skips the
    // wait.
    if (lastShowDateTime != DateTime::min()) {
        const auto since = std::chrono::duration<double>(now - lastShowDateTime).count();
        if (since < interval) return;
    }
    // Set even when only a list is requested, so a failed request also waits out the interval
    // before a merge asks again.
    lastShowDateTime = now;
    endPos = pos;
    if (!remainList.empty()) {
        isShowReward = true;
        ShowGoldReward();
    } else {
        SyncGoldData(true);
    }
}

void GoldListManager::ShowGoldReward() {
    if (remainList.empty()) return;
    const int amount = remainList.front();
    remainList.erase(remainList.begin());
    // Counted when taken, not when the coin lands: a report sent during the flight includes it.
    SetUseCount(useCount + 1);
    rt::Log::Info("ShowGoldReward" + std::to_string(remainList.size()) + ":" +
                  std::to_string(amount));
    if (amount > 0 && isShowReward) {
        isAddingGold = true;
        // Recorded before the flight starts, so that the callback's index refers to an existing
        // entry.
        used_.push_back({amount, false});
        const std::uint64_t run = run_, list = list_;
        const std::size_t index = used_.size() - 1;
        RedPacketRedMoveManager::AddGold(endPos, [amount, run, list, index] {
            GoldListManager& keeper = Instance();
            // A flight of an earlier run pays nothing into this one.
            if (keeper.run_ != run) return;
            keeper.isAddingGold = false;
            // The entry is still there only if no report was answered meanwhile. Otherwise
            // ReportedAll moved the amount to owed_, and the landing takes it off again.
            if (keeper.list_ == list && index < keeper.used_.size())
                keeper.used_[index].landed = true;
            else
                keeper.owed_ = std::max<std::int64_t>(0, keeper.owed_ - amount);  // reported
            RedEnvelopeManager::SetPlayerGold(RedEnvelopeManager::GetPlayerGold() + amount);
        });
    } else {
        // Added to the counter right here, so it counts as landed from the start.
        used_.push_back({amount, true});
        RedEnvelopeManager::SetPlayerGold(RedEnvelopeManager::GetPlayerGold() + amount);
    }
}

void GoldListManager::SyncGoldData(bool showReward) {
    // One report at a time: a second one would count the same amounts again.
    if (isSendMsg) return;
    isShowReward = showReward;
    isSendMsg = true;
    auto request = std::make_shared<CGGoldList>(useCount);
    request->SendMessage(5000);
    request->AddMessageEvent([](const GCBase& gcBase) { Instance().ReceiveGoldListMsg(gcBase); });
    request->AddErrorAction([] { Instance().MsgErrorHandle(); });
}

void GoldListManager::ReceiveGoldListMsg(const GCBase& gcBase) {
    // Cleared first, so that ShowGoldReward or a later merge is not held back by this finished
    // request.
    isSendMsg = false;
    gcGoldList = dynamic_cast<const GCGoldList&>(gcBase);
    // The answer holds every amount the request reported.
    ReportedAll();
    if (gcGoldList.currentGold) ApplyServerGold(*gcGoldList.currentGold);
    RedEnvelopeManager* manager = RedEnvelopeManager::Instance();
    if (manager && !manager->isConnectServer()) {
        // The report a login waited for: the login's own list is the one the server counts on.
        remainList.clear();
        manager->SendLoginMsg();
        return;
    }
    // The first amount of the new list is paid at once, in the way the SyncGoldData caller chose
    // through isShowReward.
    remainList = gcGoldList.goldList;
    ShowGoldReward();
}

// The use count and the used amounts stay, so the next report covers them again.
void GoldListManager::MsgErrorHandle() {
    isSendMsg = false;
}

}  // namespace vexa
