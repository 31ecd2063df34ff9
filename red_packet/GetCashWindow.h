#pragma once

#include <string>

#include "net/Replies.h"
#include "runtime/core/Ref.h"
#include "ui_framework/WindowBase.h"

namespace vexa {

class GetCashWindowCtrl;

/// The gold window's payout form: an account and a name, then a withdrawal of gold or of a
/// fixed amount of money, as GoldInfoWindow::GoldInfoCashType chose. The money balance is left
/// to the server; the gold balance is taken from every gold answer.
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

  private:
    std::string AccountText() const;
    std::string NameText() const;

    rt::Ref<GetCashWindowCtrl> _getCashWindowCtrl;
};

}  // namespace vexa
