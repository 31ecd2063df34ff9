#pragma once

#include <cstdint>
#include <vector>

#include "net/Replies.h"
#include "platform/GameUtils.h"
#include "runtime/core/Math.h"
#include "ui_framework/Singleton.h"

namespace vexa {

class GCBase;

/// Keeps the gold amounts the server handed out and pays them one by one after merges, at
/// most one every abroad_GoldInterval seconds, with a coin flight to the gold counter. The
/// state is the run's: a new run starts from the initial values below.
class GoldListManager : public Singleton<GoldListManager> {
    friend class Singleton<GoldListManager>;

  public:
    using DateTime = VexaGames::Utils::DateTime;

    /// The keeper of the current run.
    static GoldListManager& Instance();

    /// Amounts not yet handed out, first to be used first.
    std::vector<int> remainList;
    /// Amounts taken from the current list since it arrived.
    int useCount = 0;
    /// A list request is on its way.
    bool isSendMsg = false;
    /// Amounts are paid with the coin flight (true) or added at once (false).
    bool isShowReward = false;
    /// A coin is in flight.
    bool isAddingGold = false;
    /// Where the last accepted check happened: the start of the flight.
    rt::Vec3 endPos{};
    DateTime lastShowDateTime = DateTime::min();
    GCGoldList gcGoldList;

    /// Takes the login answer's gold balance and list. A missing or malformed list throws
    /// (rt::JsonError) after the balance is stored, leaving the list empty.
    void Init(const GCLogin& gcLogin);
    /// A merge at `endPos`: pays the next amount, or asks for a list when none is left.
    void CheckGoldList(rt::Vec3 endPos);
    void ShowGoldReward();
    /// Reports the amounts used and asks for a new list; `isShowReward` says how its first
    /// amount is paid.
    void SyncGoldData(bool isShowReward);
    void ReceiveGoldListMsg(const GCBase& gcBase);
    void MsgErrorHandle();

  private:
    GoldListManager() = default;
    void StartRun();

    std::uint64_t run_ = 0;
};

}  // namespace vexa
