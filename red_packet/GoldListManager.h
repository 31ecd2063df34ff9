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
/// state is the run's: a new run starts from the initial values below, but for `useCount`,
/// which is stored, so that amounts used and never reported are reported after a restart.
///
/// The counter shows the server's last stated balance plus what the device earned and has not
/// reported: amounts used from the current list that have landed. Amounts the server already
/// holds but the counter does not show yet (coins still flying after their report, bubble gold
/// whose reward window is open) are kept apart, so a new figure never takes anything back.
class GoldListManager : public Singleton<GoldListManager> {
    friend class Singleton<GoldListManager>;

  public:
    using DateTime = VexaGames::Utils::DateTime;

    /// The keeper of the current run.
    static GoldListManager& Instance();

    /// Amounts not yet handed out, first to be used first.
    std::vector<int> remainList;
    /// Amounts taken from the current list since it arrived; stored under the player's key.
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

    /// Takes a gold balance the server stated (a login, gold withdrawal or bubble answer): the
    /// counter becomes that figure plus the unreported amounts that landed, less what the
    /// server holds that has not landed yet.
    void ApplyServerGold(std::int64_t currentGold);
    /// Bubble gold the server paid that the counter shows once its reward window closes.
    void OweGold(std::int64_t gold);
    /// The owed gold lands on the counter.
    void PayOwedGold(std::int64_t gold);
    /// The gold the server holds as this keeper accounts it: the counter less the amounts that
    /// landed unreported, plus what the server holds that has not landed.
    std::int64_t ServerGoldFigure() const;

  private:
    GoldListManager() = default;
    void StartRun();
    void SetUseCount(int count);
    std::int64_t LandedUnreported() const;
    /// The server now holds every amount used so far: forget them (coins still flying are
    /// owed) and start counting a new list.
    void ReportedAll();

    struct Used {
        int amount = 0;
        bool landed = false;
    };
    std::uint64_t run_ = 0;
    // The amounts used from the current list, in order; those of a list before a restart are
    // known by their count alone.
    std::vector<Used> used_;
    // Increased with every list; a landing of an older list's coin is one already reported.
    std::uint64_t list_ = 0;
    // Gold the server holds that has not landed on the counter.
    std::int64_t owed_ = 0;
};

}  // namespace vexa
