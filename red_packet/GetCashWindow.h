#pragma once

#include <string>

#include "net/Replies.h"
#include "runtime/core/Ref.h"
#include "ui_framework/WindowBase.h"

namespace vexa {

class GetCashWindowCtrl;

/// The gold window's payout form: an account and a name, then a withdrawal of gold or of a
/// fixed amount of money, as GoldInfoWindow::GoldInfoCashType chose. The balance an answer
/// states (money or gold) is taken, also when the answer comes after the window closed.
class GetCashWindow : public uiframework::WindowBase {
  public:
    using WindowBase::WindowBase;

    /// A request of this window is on its way: submit taps are ignored.
    bool isHaveSub = false;
    GCGoldCash _goldCash;
    /// First 8 characters of the last accepted order id.
    std::string uuid;

    void OnLoadSuccess() override;
    void OnSubInfoHandle();
    void RequestGoldCash();
    void RequestMoneyCash();
    void ReceiveCashTrigger(const GCBase& gcBase);
    void ReceiveGoldCash(const GCBase& gcBase);
    void ShowSubInfo();

    GetCashWindowCtrl* Ctrl() const { return _getCashWindowCtrl.get(); }

    static void ApplyBalance(const GCCashTrigger& answer);
    static void ApplyBalance(const GCGoldCash& answer);

  private:
    std::string AccountText() const;
    std::string NameText() const;

    // The payout details sent, as sent (trimmed).
    std::string account_, name_;

    rt::Ref<GetCashWindowCtrl> _getCashWindowCtrl;
};

}  // namespace vexa
