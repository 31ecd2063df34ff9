/*
 * Pays out server-given gold amounts one at a time and fetches a new list when the current one is
 * used up. CheckGoldList is the entry: it applies the waiting rules, then either pays through
 * ShowGoldReward or sends a request through SyncGoldData, whose answer replaces the list and pays
 * its first amount. The flags isSendMsg and isAddingGold hold back further checks while an answer
 * or a coin is awaited.
 */
#include "red_packet/GoldListManager.h"

#include <chrono>
#include <cmath>
#include <memory>

#include "net/Requests.h"
#include "red_packet/RedEnvelopeManager.h"
#include "red_packet/RedPacketRedMoveManager.h"
#include "runtime/app/Engine.h"
#include "runtime/log/Log.h"

namespace vexa {

using VexaGames::Utils::GameUtils;

GoldListManager& GoldListManager::Instance() {
    GoldListManager& keeper = Singleton<GoldListManager>::Instance();
    keeper.StartRun();
    return keeper;
}

void GoldListManager::StartRun() {
    const rt::Engine* engine = rt::Engine::Current();
    const std::uint64_t run = engine ? engine->serial() : 0;
    // The serial tells runs apart. Since every access goes through Instance, stale state is
    // cleared before a caller sees it.
    if (run == run_) return;
    run_ = run;
    remainList.clear();
    useCount = 0;
    isSendMsg = false;
    isShowReward = false;
    isAddingGold = false;
    endPos = {};
    lastShowDateTime = DateTime::min();
    gcGoldList = {};
}

void GoldListManager::Init(const GCLogin& gcLogin) {
    RedEnvelopeManager::SetPlayerGold(gcLogin.currentGold);
    remainList.clear();
    useCount = 0;
    for (int amount : gcLogin.GoldList()) remainList.push_back(amount);
}

void GoldListManager::CheckGoldList(rt::Vec3 pos) {
    if (isSendMsg || isAddingGold) return;
    float interval = 3;
    if (RedEnvelopeManager* manager = RedEnvelopeManager::Instance())
        if (manager->redPacketConfig) interval = manager->redPacketConfig->abroad_GoldInterval;
    const DateTime now = GameUtils::ConvertTimeMillis(GameUtils::CurrentTimeMillis());
    // The minimum value means no check was accepted yet, so the first one never waits. With an
    // interval of 3, a check 2.9 seconds after the last accepted one is dropped.
    if (lastShowDateTime != DateTime::min()) {
        const auto since = std::chrono::duration<double>(now - lastShowDateTime).count();
        if (since < interval) return;
    }
    // The time is stamped for requests too, so after a failed request the next check still waits
    // out the interval.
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
    // Counts what SyncGoldData will report. After two payments from one list it sends 2, and the
    // answer sets the count back to 0.
    ++useCount;
    rt::Log::Info("ShowGoldReward" + std::to_string(remainList.size()) + ":" +
                  std::to_string(amount));
    if (amount > 0 && isShowReward) {
        // Raised before the flight starts, so that the landing callback is what clears it, however
        // soon it runs.
        isAddingGold = true;
        const std::uint64_t run = run_;
        RedPacketRedMoveManager::AddGold(endPos, [amount, run] {
            GoldListManager& keeper = Instance();
            // A flight of an earlier run pays nothing into this one.
            if (keeper.run_ != run) return;
            keeper.isAddingGold = false;
            RedEnvelopeManager::SetPlayerGold(RedEnvelopeManager::GetPlayerGold() + amount);
        });
    } else {
        // A zero amount, or any amount when no flight is wanted, changes the balance here and
        // leaves isAddingGold down.
        RedEnvelopeManager::SetPlayerGold(RedEnvelopeManager::GetPlayerGold() + amount);
    }
}

void GoldListManager::SyncGoldData(bool showReward) {
    isShowReward = showReward;
    isSendMsg = true;
    auto request = std::make_shared<CGGoldList>(useCount);
    request->SendMessage(5000);
    request->AddMessageEvent([](const GCBase& gcBase) { Instance().ReceiveGoldListMsg(gcBase); });
    request->AddErrorAction([] { Instance().MsgErrorHandle(); });
}

void GoldListManager::ReceiveGoldListMsg(const GCBase& gcBase) {
    isSendMsg = false;
    gcGoldList = dynamic_cast<const GCGoldList&>(gcBase);
    useCount = 0;
    // Amounts left over from the old list are dropped, not appended to. An empty answer pays
    // nothing, and the next accepted check asks again.
    remainList = gcGoldList.goldList;
    ShowGoldReward();
}

void GoldListManager::MsgErrorHandle() {
    isSendMsg = false;
}

}  // namespace vexa
