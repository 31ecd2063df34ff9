// The red-packet manager's opening cycle: the check after merges and its clocks, the wait-open
// and opened panels, the closing counters and the money flight.
#include <chrono>
#include <limits>
#include <memory>

#include "ads/AdManager.h"
#include "net/Requests.h"
#include "platform/GameUtils.h"
#include "red_packet/RedEnvelopeManager.h"
#include "red_packet/RedPacketTexts.h"
#include "runtime/core/SceneObject.h"
#include "runtime/time/Time.h"
#include "runtime/tween/TweenShortcuts.h"
#include "runtime/tween/Tweens.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Text.h"

namespace vexa {

using redpacket::Loc;
using redpacket::LocWith;
using redpacket::SetActive;
using redpacket::SetText;

namespace {

// An open request older than its answer by more than this was never answered.
constexpr auto kUnansweredRequest = std::chrono::seconds(5);

/// Seconds from `from` to `now`; endless from a clock that never started.
double SecondsSince(RedEnvelopeManager::DateTime from, RedEnvelopeManager::DateTime now) {
    // Infinity makes a clock at its start value pass each interval test in CheckRedPacket: it is
    // greater than the finite wait interval and not below the finite request interval, so the
    // first check is not held back.
    if (from == RedEnvelopeManager::DateTime::min()) return std::numeric_limits<double>::infinity();
    return std::chrono::duration<double>(now - from).count();
}

}  // namespace

// Only the real-time clock moves the result, so changing the device's wall clock during a run does
// not shift the intervals. The elapsed time is cut to whole milliseconds: a layer made at 2.0 s
// and asked at 5.2504 s adds 3250 ms.
RedEnvelopeManager::DateTime RedEnvelopeManager::Now() const {
    const double elapsed = rt::Time::state().realtime - createdRealtime_;
    return createdWallTime_ + std::chrono::milliseconds(static_cast<std::int64_t>(elapsed * 1000));
}

// Either reminds the player of a packet already held or asks the server for one, never both in a
// call. Each call after Init replaces both stored actions even when it then returns early, so a
// call without actions clears any that have not run yet.
void RedEnvelopeManager::CheckRedPacket(std::function<void()> openAction,
                                        std::function<void()> closeAction) {
    if (!isInit) return;
    DebugLog("CheckRedEnvelope");
    checkRedPacketOpenAction = std::move(openAction);
    checkRedPacketCloseAction = std::move(closeAction);
    const DateTime now = Now();

    // While a packet is held no request goes out, even when the reminder is not due yet. The
    // reminder restarts its own clock, so merges in quick succession bring it up at most once per
    // wait interval.
    if (isHaveRedCash) {
        if (SecondsSince(currRedTriggerTimer, now) > redPacketConfig->getRedPacketWaitInterval) {
            if (redPacketConfig->isForceOpenRed)
                ShowWaitOpen();
            else
                ShowHaveOneAnim();
            currRedTriggerTimer = now;
        }
        return;
    }
    // The comparison is strict: with an interval of 60, a check 59.9 s after the clock started
    // stops here and one at exactly 60 s goes on.
    if (SecondsSince(LastCashADTime, now) < currRedPacketInterval) return;
    // With isADSuccessCountTime off the interval runs from this request; with it on, ReceiveGCCash
    // starts the clock when an opened packet is answered.
    if (!redPacketConfig->isADSuccessCountTime) LastCashADTime = now;
    // The reminder's wait counts from the request too, so a packet granted by the answer, which
    // opens the panel at once, is not announced again by the very next merge.
    currRedTriggerTimer = now;
    RequestLookAd();
}

void RedEnvelopeManager::RequestLookAd() {
    auto request = std::make_shared<CGLookAd>(-1);
    request->SendMessage(5000);
    // The answer comes in a later frame, when the manager may be gone; the reference is tested
    // before use and a late answer is then dropped.
    rt::Ref<RedEnvelopeManager> self(this);
    request->AddMessageEvent([self](const GCBase& gcBase) {
        if (self) self->ReceiveLookAD(gcBase);
    });
}

void RedEnvelopeManager::ReceiveLookAD(const GCBase& gcBase) {
    // A cast to a reference throws std::bad_cast for another reply type, so this handler must be
    // attached only to requests answered by GCLookAd.
    const auto& answer = dynamic_cast<const GCLookAd&>(gcBase);
    isHaveRedCash = answer.hasRedPacket;
    if (answer.hasRedPacket) {
        if (!redPacketConfig->isADSuccessCountTime)
            currRedPacketInterval = redPacketConfig->getRedPacketSuccessInterval;
        ShowWaitOpen();
    } else {
        currRedPacketInterval = redPacketConfig->getRedPacketFailInterval;
    }
    // This comes last because it overrides both intervals set above: a balance of 49 cents gets
    // the first-packet interval whatever the answer was, while 50 cents keeps the success or fail
    // interval.
    if (playerCents < kNewPlayerCents)
        currRedPacketInterval = redPacketConfig->firstRedPacketInterval;
}

void RedEnvelopeManager::ShowWaitOpen() {
    ChangeMaskState(true);
    RefreshWaitOpenDesc();
    PopIn(waitOpen.get());
    if (waitOpenClose) {
        // The close button is hidden before the delay starts, so a button left visible by an
        // earlier showing cannot be tapped early. With a delay of 2 s and showings at 0 s and 1.5
        // s, the first routine wakes at 2 s, finds its token outdated and does nothing; the second
        // shows the button at 3.5 s.
        waitOpenClose->object().SetActive(false);
        StartRoutine(ShowCloseButtonLater(++closeButtonToken_));
    }
    SetActive(haveOpen, false);
    getADAnim.Play();
    RefreshState();
    if (redPacketListener) redPacketListener->onShowWaitOpen();
}

rt::Routine RedEnvelopeManager::ShowCloseButtonLater(int token) {
    // Real time: a slowed or paused game still lets the player close the panel.
    co_await rt::RealDelay{closeBtnShowDelay};
    // The button is tested again because it may have been destroyed during the wait.
    if (token == closeButtonToken_ && waitOpenClose) waitOpenClose->object().SetActive(true);
}

void RedEnvelopeManager::RefreshWaitOpenDesc() {
    // The line under the button asks for the video where the text above does not.
    SetActive(waitOpenHint, isCN && !isFirstGetRedPacket());
    // The hint looks only at the stored balance, the text also at the number of opened packets.
    // With 0 opened and 0 cents the welcome text shows without the hint; with 3 opened and 30
    // cents the ordinary greeting shows, still without the hint.
    if (isCN) {
        // The first packet's "tap to claim" only while it opens without a video (a device
        // that never opened one may hold a balance the server kept).
        SetText(waitOpenDesc,
                RedPacketOpenAllCount() != 0 || !isFirstGetRedPacket()
                    ? "恭喜发财,大吉大利"
                    : "<size=84><color=#F7E5CF>恭喜!\n\n</color></size><size=50><color=#F7E5CF>"
                      "你获得<size=58><color=#FFF000><b>新手专属红包!</b></color></size>\n"
                      "点击立即领取</color></size>");
        return;
    }
    SetText(abroadWaitOpenTitle, Loc("gongxi"));
    // A new player's packet opens without a video, and the panel says so.
    SetText(waitOpenDesc,
            Loc("receivedreward") + "\n" + Loc(isFirstGetRedPacket() ? "tapToOpen" : "watchvideo"));
}

void RedEnvelopeManager::ShowHaveOneAnim() {
    if (!haveOne) return;
    rt::Transform& packet = haveOne->transform();
    // An earlier run is stopped before the reset below, as it would go on moving the same
    // transform.
    haveOneAnim.Kill();
    // The last run left the packet at the icon and at 0.3 of its size, so place and scale are
    // restored before each flight.
    packet.SetLocalPosition({0, 452, 0});
    packet.SetLocalScale({1, 1, 1});
    const rt::Vec3 icon = getAD ? getAD->transform().position() : packet.position();
    rt::Ref<RedEnvelopeManager> self(this);
    // The packet moves from 452 to 252 in 0.5 s, rests 0.5 s, then shrinks and flies to the icon
    // together in another 0.5 s: 1.5 s in all.
    haveOneAnim = rt::Tweens::Sequence()
                      .Append(rt::LocalMoveYTo(packet, 452 - 200, 0.5f))
                      .AppendGap(0.5f)
                      .Append(rt::ScaleTo(packet, 0.3f, 0.5f))
                      .Join(rt::MoveTo(packet, icon, 0.5f))
                      .SetOwner(haveOne.get());
    haveOneAnim.OnDone([self] {
        if (!self) return;
        self->RefreshState();
        SetActive(self->haveOne, false);
        self->getADAnim.Play();
    });
    haveOne->SetActive(true);
    haveOneAnim.Play();
}

void RedEnvelopeManager::WaitOpenHandler() {
    // The tests against the start value also keep it out of the subtraction. A request at 100 s
    // with the last answer at 60 s is 40 s newer and counts as unanswered; with the answer at 101
    // s the difference is negative and the tap goes to the listener.
    const bool unanswered = lastRequestRedTime != DateTime::min() &&
                            (lastReceiveRedTime == DateTime::min() ||
                             lastRequestRedTime - lastReceiveRedTime > kUnansweredRequest);
    if (unanswered) {
        // The open request was lost: the player already earned the packet, so no second ad.
        SetRedPacketCloseCount(0);
        RequestCGCash();
        return;
    }
    if (redPacketListener) redPacketListener->onOpen();
}

void RedEnvelopeManager::OpenRedPacket() {
    // The close count is a run of closes without an opening between them, so opening starts it
    // again at 0.
    SetRedPacketCloseCount(0);
    RequestCGCash();
}

void RedEnvelopeManager::RequestCGCash() {
    auto request = std::make_shared<CGCash>();
    request->SendMessage(5000);
    rt::Ref<RedEnvelopeManager> self(this);
    request->AddMessageEvent([self](const GCBase& gcBase) {
        if (self) self->ReceiveGCCash(gcBase);
    });
    // WaitOpenHandler compares this time with lastReceiveRedTime to tell whether the request is
    // still open.
    lastRequestRedTime = Now();
}

void RedEnvelopeManager::ReceiveGCCash(const GCBase& gcBase) {
    const auto& answer = dynamic_cast<const GCCash&>(gcBase);
    using VexaGames::Utils::GameUtils;
    SetRedPacketOpenAllCount(GameUtils::CountUp(RedPacketOpenAllCount()));
    // The value -1 marks the event as spent. With redPacketOpenEventNum at 5, the fifth answered
    // opening stores -1 and tells the listener, and later openings skip this block.
    if (const int opened = RedPacketOpenCount(); opened != -1) {
        const int count = GameUtils::CountUp(opened);
        SetRedPacketOpenCount(count);
        if (count == redPacketConfig->redPacketOpenEventNum) {
            DebugLog("红包领取累计达" + std::to_string(count) + "次 触发事件");
            SetRedPacketOpenCount(-1);
            if (redPacketListener) redPacketListener->onRedPacketOpenCount();
        }
    }
    const DateTime now = Now();
    lastReceiveRedTime = now;
    // CloseRedEnvelope reads this flag to tell an opened packet from the balance panel, which
    // shares the same view.
    isHaveGetRedPacket = true;
    gcCash = answer;
    // playerCents is still the balance before this packet, because the new one is set further
    // down. A player with 40 cents who receives 30 therefore still gets the first-packet interval.
    if (redPacketConfig->isADSuccessCountTime) {
        LastCashADTime = now;
        currRedPacketInterval = playerCents < kNewPlayerCents
                                    ? redPacketConfig->firstRedPacketInterval
                                    : redPacketConfig->getRedPacketSuccessInterval;
    }
    isHaveRedCash = answer.hasRedPacket;
    // Without the effect the balance is taken at once; with it the balance is parked until the
    // flight lands. Either way an answer that states no balance changes nothing here. This must
    // precede ShowHaveOpen, which reads the parked value.
    if (!redPacketConfig->showGetEffect)
        SetPlayerMoney(answer.sumCash, false);
    else if (answer.sumCash)
        moneyOnItsWay_ = money::FromYuan(*answer.sumCash);
    ShowHaveOpen(answer.redMoney);
}

void RedEnvelopeManager::ShowHaveOpen(float moneyNum) {
    getADAnim.Pause();
    ChangeMaskState(true);
    if (waitOpen && waitOpen->activeOwn()) {
        // The callback holds its own reference to the panel, so hiding it does not depend on the
        // manager.
        rt::Ref<rt::SceneObject> panel = waitOpen;
        PopOut(waitOpen.get(), [panel] { SetActive(panel, false); });
    }
    PopIn(haveOpen.get());

    // The balance panel retitles this panel; an opened packet is a win again, in the
    // variant's own words.
    SetText(haveOpenTitle, isAbroad ? Loc("gongxi") : "恭喜获得");
    ShowCanWithdrawLine();
    const std::string amount = money::Text(money::FromYuan(moneyNum));
    SetText(currRedNum, isAbroad ? "+$" + amount : amount + "元");
    // The balance the server stated, also while the money flight has yet to bring it to the
    // head-up label.
    const money::Cents stated = moneyOnItsWay_ ? *moneyOnItsWay_ : GetPlayerCents();
    const std::string balance = money::Text(stated);
    RefreshHaveOpenCashTip();
    if (isAbroad)
        SetText(allRedNum,
                LocWith("yue", money::Shown(stated, isAbroad), "<color=#F2740E>", "</color>"));
    else
        SetText(allRedNum, "<color=#FDD7AE><size=80>" + balance + "</size></color>");
    // At home the amount and the pale balance sit on the red of an opened packet; abroad the
    // header holds the title and the amount, the balance line is on the light part.
    SizeHaveOpenHeader(isAbroad ? kHeaderHeight : kTallHeaderHeight);
    // Below the amount, where the abroad balance panel has it too: the header holds the amount.
    if (allRedNum) allRedNum->transform().SetLocalPosition({0, isAbroad ? 96.0f : 14.0f, 0});
    // The balance panel uses this view without an amount, so the amount is switched on again.
    SetActive(currRedNum, true);
    RefreshState();
}

void RedEnvelopeManager::CloseRedEnvelope() {
    rt::Ref<RedEnvelopeManager> self(this);
    // The panel stays active until its pop-out ends; hiding it, releasing the mask and starting
    // the flight all wait for that moment.
    if (haveOpen && haveOpen->activeOwn()) {
        PopOut(haveOpen.get(), [self] {
            if (!self) return;
            SetActive(self->haveOpen, false);
            self->ChangeMaskState(false);
            if (self->isHaveGetRedPacket && self->redPacketConfig &&
                self->redPacketConfig->showGetEffect) {
                self->DebugLog("显示红包领取特效");
                self->ShowGetPacketEffect();
            }
            // Cleared after the flight has started, so closing the balance panel later does not
            // replay it.
            self->isHaveGetRedPacket = false;
        });
    }
    if (waitOpen && waitOpen->activeOwn()) {
        PopOut(waitOpen.get(), [self] {
            if (!self) return;
            SetActive(self->waitOpen, false);
            self->ChangeMaskState(false);
        });
        // Closes are counted at the tap, not at the end of the animation, and stored before the
        // listener is called.
        const int count = VexaGames::Utils::GameUtils::CountUp(RedPacketCloseCount());
        SetRedPacketCloseCount(count);
        if (redPacketListener) redPacketListener->onCloseWaitOpen();
        if (redPacketConfig) {
            // -1 means never; 0 (and any other value below 1) is read the same way.
            const int interval = redPacketConfig->abroadCloseRedCpInterval;
            // With an interval of 3 and a close event at 5, the third close in a row shows the
            // interstitial and the fifth fires the event and returns the count to 0. The test for
            // a positive interval also prevents a division by zero.
            if (interval > 0 && count % interval == 0) {
                DebugLog("触发红包关闭弹插屏" + std::to_string(count));
                if (auto* ads = VexaGames::ad::AdManager::Instance())
                    ads->ShowInterstitialWithKey(nullptr, "CloseRedPacketWaitOpen");
            }
            const int closeEventNum = redPacketConfig->redPacketCloseEventNum;
            // A stored count already above the threshold, as after the configured number was
            // lowered, still fires the event.
            if (count >= closeEventNum) {
                SetRedPacketCloseCount(0);
                DebugLog("触发红包连续关闭事件" + std::to_string(closeEventNum));
                if (redPacketListener) redPacketListener->onRedPacketCloseCount();
            }
        }
    }
    RefreshState();
}

void RedEnvelopeManager::ShowGetPacketEffect() {
    if (!getPacketEffectObj) {
        // Without the effect object there is no flight to wait for, so the parked balance is paid
        // at once and without animation.
        if (moneyOnItsWay_) SetPlayerCents(*moneyOnItsWay_, false);
        return;
    }
    // A flight still under way ends where it was going; this one brings the newer total.
    for (rt::Tween* running : {&getPacketEffectObjTweener, &getPacketEffectTextTweener}) {
        // The loop points at the members themselves, so Kill acts on whatever tween a member holds
        // after Complete, including one that a done handler has just put there.
        running->Complete();
        running->Kill();
    }
    getPacketEffectObj->SetActive(true);
    if (getPacketEffectText) {
        getPacketEffectText->object().SetActive(true);
        // The last flight left the text at the money label, so it goes back to its start.
        getPacketEffectText->transform().SetLocalPosition(textEffectStartPos);
        getPacketEffectText->SetText(money::Fixed2(money::FromYuan(gcCash.redMoney)));
    }

    rt::Ref<RedEnvelopeManager> self(this);
    auto turnGlow = [self](bool realTime) {
        if (!self) return;
        if (self->getPacketEffectImgBg)
            self->getPacketEffectImgBg->transform().SetLocalRotation(
                self->getPacketEffectImgBgRotate);
        // The glow turns by speed times frame time, 1.2 for a 0.02 s frame at speed 60. The flag
        // selects the clock: game time while the effect grows, real time while it is held.
        const float frame = realTime ? rt::Time::realStep() : rt::Time::step();
        self->getPacketEffectImgBgRotate -= frame * self->getPacketEffectImgBgRotateSpeed;
    };
    rt::Transform& effect = getPacketEffectObj->transform();
    effect.SetLocalScale({0.5f, 0.5f, 0.5f});
    getPacketEffectObjTweener =
        rt::ScaleTo(effect, 1.0f, 0.5f).OnUpdate([turnGlow] { turnGlow(false); });
    // Each stage starts the next from its done handler: 0.5 s of growth, 0.5 s of holding, then
    // 0.8 s of flight, so the money lands after about 1.8 s. Every handler tests the manager
    // again, since it may go away between stages.
    getPacketEffectObjTweener.OnDone([self, turnGlow] {
        if (!self) return;
        self->getPacketEffectObjTweener =
            rt::Tweens::DelayedCall(
                0.5f,
                [self] {
                    if (!self) return;
                    SetActive(self->getPacketEffectObj, false);
                    if (!self->getPacketEffectText) {
                        // Without a text nothing can fly, so the balance is paid here, or it would
                        // stay parked.
                        if (self->moneyOnItsWay_) self->SetPlayerCents(*self->moneyOnItsWay_, true);
                        return;
                    }
                    const rt::Vec3 label = self->cashNum ? self->cashNum->transform().position()
                                                         : self->textEffectStartPos;
                    self->getPacketEffectTextTweener =
                        rt::MoveTo(self->getPacketEffectText->transform(), label, 0.8f)
                            .OnDone([self] {
                                if (!self) return;
                                if (self->getPacketEffectText)
                                    self->getPacketEffectText->object().SetActive(false);
                                // An empty value means that a newer balance was set during the
                                // flight; paying the older one would overwrite it.
                                if (self->moneyOnItsWay_)
                                    self->SetPlayerCents(*self->moneyOnItsWay_, true);
                            });
                },
                true)
                .SetOwner(self->getPacketEffectObj.get())
                .OnUpdate([turnGlow] { turnGlow(true); });
    });
}

}  // namespace vexa
