#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/CGBase.h"
#include "net/Replies.h"
#include "platform/GameUtils.h"
#include "red_packet/Money.h"
#include "red_packet/RedPacketConfig.h"
#include "red_packet/RedPacketListener.h"
#include "runtime/core/Component.h"
#include "runtime/core/Math.h"
#include "runtime/core/Ref.h"
#include "runtime/routine/Routine.h"
#include "runtime/tween/Sequence.h"
#include "runtime/tween/Tween.h"
#include "ui_framework/FEvent.h"

namespace rt {
class Button;
class Image;
class InputField;
class SceneObject;
class Text;
class UiRect;
}  // namespace rt

namespace vexa {

/// The centre of the cash-reward layer: logs the player in to the reward server, keeps the
/// money and gold balances per player id, drives the head-up money button and red-packet icon
/// with their panels, and dispatches one server answer per frame. A component on the layer's
/// scene object; the views are template properties named like the fields below.
class RedEnvelopeManager : public rt::Component {
  public:
    using DateTime = VexaGames::Utils::DateTime;

    static constexpr const char* VERSION = "2.0.0";
    /// Asset of the layer (this component and every view).
    static constexpr const char* kTemplatePath = "RedPacket/RedEnvelope";
    static constexpr const char* kMoneyKeySuffix = "PlayerMoney";
    static constexpr const char* kGoldKeySuffix = "PlayerGold";
    /// How many gold amounts were used and not reported yet: the one piece of the gold
    /// keeper's state that outlives a run.
    static constexpr const char* kGoldUseCountKeySuffix = "PlayerGoldUseCount";
    static constexpr const char* kOpenAllCountKey = "RedPacketOpenAllCount";
    static constexpr const char* kOpenCountKey = "RedPacketOpenCount";
    static constexpr const char* kCloseCountKey = "RedPacketCloseCount";
    /// Below this balance (0.5) a player counts as new: packets open without an ad and the
    /// first-packet interval applies.
    static constexpr money::Cents kNewPlayerCents = 50;
    /// Heights of the opened panel's header: the title and amount, also the balance below them
    /// (an opened packet at home), the title alone (the balance panel at home).
    static constexpr float kHeaderHeight = 300;
    static constexpr float kTallHeaderHeight = 630;
    static constexpr float kShortHeaderHeight = 160;
    /// The toast of a failed exchange.
    static constexpr const char* kNetworkErrorTips = "网络连接失败!";

    /// The live manager, or null.
    static RedEnvelopeManager* Instance() { return instance.get(); }

    /// Broadcast after every gold store and every money store.
    static inline uiframework::FEvent<> goldChange;
    static inline uiframework::FEvent<> cashChange;
    /// Global show flag (RefreshShowGlobalState).
    static inline bool isShow = false;
    static inline float showAnimDuration = 0.5f;
    static inline float hideAnimDuration = 0.2f;
    /// The icon wiggle's angle and step time.
    static inline float animEuler = 30;
    static inline float animTime = 0.05f;

    /// Replaces the notification manager's Init(enabled) that Init calls, when set (tests).
    static inline std::function<void(bool)> notificationInit;
    /// A base address that replaces the configured ones when not empty (the host's
    /// --server-url).
    static inline std::string serverUrlOverride;

    // State.
    std::optional<RedPacketConfig> redPacketConfig;
    bool isInit = false;
    std::shared_ptr<RedPacketListener> redPacketListener;
    /// The chosen base address of the reward server.
    std::string url;
    int playerId = 0;
    bool isLoginSuccess = false;
    GCLogin GcLogin;
    /// The money balance as last set, in cents.
    money::Cents playerCents = 0;
    bool isHaveRedCash = false;
    int cashLimit = 100;
    bool isAbroad = false;
    bool isCN = false;
    float closeBtnShowDelay = 2;
    int textAnimSpeed = 1;
    float currRedPacketInterval = 0;
    DateTime currRedTriggerTimer = DateTime::min();
    DateTime LastCashADTime = DateTime::min();
    DateTime lastRequestRedTime = DateTime::min();
    DateTime lastReceiveRedTime = DateTime::min();
    bool isHaveGetRedPacket = false;
    GCCash gcCash;
    std::optional<CashRecord> lastCashRecord;
    bool isHaveSub = false;
    std::string fakerPackName;
    std::function<void()> openAction, closeAction;
    std::function<void()> checkRedPacketOpenAction, checkRedPacketCloseAction;
    rt::Vec3 textEffectStartPos;
    float getPacketEffectImgBgRotate = 0;
    float getPacketEffectImgBgRotateSpeed = 60;
    rt::Sequence openBtnAnimSequence, getADAnim, haveOneAnim;
    rt::Tween getPacketEffectObjTweener, getPacketEffectTextTweener;
    /// Handler per reply kind name; an entry may be empty.
    std::map<std::string, CGBase::MessageHandler> _messagesEventDic;

    // Views.
    rt::Ref<rt::SceneObject> RedEnvelope, mask, getCash, cashRecordBtn, getAD, getADIcon, haveOne;
    rt::Ref<rt::Text> cashNum;
    rt::Ref<rt::SceneObject> waitOpen;
    rt::Ref<rt::Button> waitOpenClickButton, waitOpenClose;
    rt::Ref<rt::Text> waitOpenDesc, abroadWaitOpenTitle;
    rt::Ref<rt::SceneObject> haveOpen;
    rt::Ref<rt::Text> currRedNum, allRedNum, haveOpenCashTips, haveOpenTitle, haveOpenGetCashTitle;
    rt::Ref<rt::Image> haveOpenGetCashImg;
    rt::Ref<rt::SceneObject> getPacketEffectObj;
    rt::Ref<rt::Text> getPacketEffectText;
    rt::Ref<rt::Image> getPacketEffectImgBg;
    rt::Ref<rt::SceneObject> cashTips, cashTipsObj;
    rt::Ref<rt::Text> cashNoEnoughTips;
    rt::Ref<rt::SceneObject> fillInfo;
    rt::Ref<rt::Text> fillInfoCashTips;
    rt::Ref<rt::InputField> nameInput, acountInput, phoneInput;
    rt::Ref<rt::SceneObject> SubInfo;
    rt::Ref<rt::Text> acountText, idText;
    rt::Ref<rt::SceneObject> cashRecord;
    rt::Ref<rt::Text> recordID, recordDate, recordCashNum, recordInfoCashLimitTips;
    rt::Ref<rt::Button> winnerUrlBtn;
    // Buttons of the layout without a role of their own above: the opened panel's close, the
    // not-enough panel's confirm, the form's submit, and the closes of the form, submitted
    // and record panels.
    rt::Ref<rt::Button> haveOpenClose, cashTipsConfirm, fillInfoSubmit;
    // The wait-open panel's line about the video (hidden while a packet opens without one),
    // and the opened panel's red header, sized to what sits on it.
    rt::Ref<rt::SceneObject> waitOpenHint;
    rt::Ref<rt::UiRect> haveOpenHeader;
    std::vector<rt::Ref<rt::Button>> infoCloseButtons;

    // Set-up and state.
    void Init(const RedPacketConfig* config, std::shared_ptr<RedPacketListener> listener);
    void Init(const RedPacketConfig& config, std::shared_ptr<RedPacketListener> listener) {
        Init(&config, std::move(listener));
    }
    void SendLoginMsg();
    void LoginHandle(const GCLogin& gcLogin);
    /// Switches to the abroad variant.
    void SetIsBoard();
    bool isConnectServer() const { return playerId != 0; }
    /// A panel is open (the mask is active): the board ignores touches.
    bool isShowingRedEnvelope() const;
    void Show() { RefreshShowState(true); }
    void Hide() { RefreshShowState(false); }
    void RefreshShowState(bool state);
    static void RefreshShowGlobalState(bool state);
    void RefreshState();
    void ChangeMaskState(bool state);
    void AddRedPacketOpenAction(std::function<void()> action) { openAction = std::move(action); }
    void AddRedPacketCloseAction(std::function<void()> action) { closeAction = std::move(action); }
    void ExecuteOpenAction();
    void ExecuteCloseAction();
    /// Logs `s` only when the configuration has debugOn.
    void DebugLog(const std::string& s) const;
    /// The package name reported to the server: the configuration's fakerPacketName when set,
    /// else the app's own identifier (also without a manager).
    static std::string GetFakerPackName();
    /// Pops `obj` in (activates it, 0.5 → 1 with back-out) or out (1 → 0.1 with back-in; the
    /// caller deactivates it when the tween is done).
    rt::Tween ObjShowAnim(rt::SceneObject* obj, bool state);

    // Balances. The keys start with the stored player id text, or the live manager's
    // playerId when none is stored.
    static std::string PLAYER_MONEY_KEY();
    static std::string PLAYER_GOLD_KEY();
    static std::string PLAYER_GOLD_USE_KEY();
    static float GetPlayerMoney();
    /// The stored money in cents.
    static money::Cents GetPlayerCents();
    /// Takes `num` (yuan) as the balance, 0 included: callers pass only balances the server
    /// stated. A negative amount is no balance and leaves the stored one.
    void SetPlayerMoney(float num, bool isNeedPlayAnim);
    void SetPlayerCents(money::Cents cents, bool isNeedPlayAnim);
    /// SetPlayerMoney with the balance of an answer, when it states one.
    void SetPlayerMoney(const std::optional<float>& stated, bool isNeedPlayAnim) {
        if (stated) SetPlayerMoney(*stated, isNeedPlayAnim);
    }
    static std::int64_t GetPlayerGold();
    static void SetPlayerGold(std::int64_t value);
    void DoText(rt::Text* text, float floatNum, float duration);
    static bool isFirstGetRedPacket() { return GetPlayerCents() < kNewPlayerCents; }
    static int RedPacketOpenAllCount();
    static void SetRedPacketOpenAllCount(int value);
    static int RedPacketOpenCount();
    static void SetRedPacketOpenCount(int value);
    static int RedPacketCloseCount();
    static void SetRedPacketCloseCount(int value);
    static int GetHaveReceivedPacketNum() { return RedPacketOpenAllCount(); }

    // The opening cycle.
    /// Called by the board after each merge once the merge count has reached
    /// startMergeCountShowRed. The actions run once, at the next opening or closing of the
    /// mask; the board passes none.
    void CheckRedPacket(std::function<void()> openAction = {},
                        std::function<void()> closeAction = {});
    void RequestLookAd();
    void ReceiveLookAD(const GCBase& gcBase);
    void ShowWaitOpen();
    void RefreshWaitOpenDesc();
    /// The held packet flies into the icon.
    void ShowHaveOneAnim();
    /// Tap on the red-packet icon.
    void GetADHandler() { ShowWaitOpen(); }
    /// Tap on the Open button: the listener decides, unless an open request is unanswered.
    void WaitOpenHandler();
    /// The packet may be opened (after the ad, or at once for a new player).
    void OpenRedPacket();
    void RequestCGCash();
    void ReceiveGCCash(const GCBase& gcBase);
    void ShowHaveOpen(float moneyNum);
    /// The close buttons of the wait-open and opened panels.
    void CloseRedEnvelope();
    /// The money flight after the opened panel closed; pays the balance at its end.
    void ShowGetPacketEffect();
    /// The part of the last stated balance that waits for the money flight to be shown; 0 when
    /// the label shows the server's balance.
    money::Cents MoneyOnItsWay() const { return StatedCents() - playerCents; }
    /// The balance the server stated last: the stored one, or the one on its flight.
    money::Cents StatedCents() const { return moneyOnItsWay_.value_or(playerCents); }
    /// The time of the cycle's clocks: the wall time when the layer was made, advanced by the
    /// frame loop's real-time clock (a simulated one headless, so runs replay alike).
    DateTime Now() const;

    // Withdrawal.
    /// Tap on the money button: the balance panel.
    void GetCashHandler();
    /// The opened panel's texts as the balance panel: the stored balance, without an amount.
    void DrawBalancePanel();
    /// Tap on withdraw: the form, or the not-enough panel below the limit or before login.
    void OpenCashTips();
    void CloseCashTips();
    void ShowFillInfo();
    void ShowSubInfo();
    /// Close of the form, submitted and record panels.
    void CloseInfo();
    /// Tap on submit: checks the form (a toast names the first gap) and sends it.
    void OnSubInfoHandle();
    void RequestCashTrigger(const std::string& aliPayAccount, const std::string& phoneNumber,
                            const std::string& realName);
    void ReceiveCashTrigger(const GCBase& gcBase);
    void RequestCashRecord();
    void ReceiveCashRecord(const GCBase& gcBase);
    void OpenCashRecord();
    void CloseCashRecord();
    void SetCashLimit(int limit);
    std::string GetHaveOpenCashTips();
    void RefreshHaveOpenCashTip();
    /// Shows the opened panel's "can be withdrawn" line while the balance reaches the limit.
    void ShowCanWithdrawLine();
    /// A merge at `pos` (world): offered to the gold list when the gold layer is on.
    void CheckGold(rt::Vec3 pos);

    // Dispatch.
    void AddMessageEvent(const std::string& receiveType, CGBase::MessageHandler callBack);
    void RemoveMessageEvent(const std::string& msgType);
    static GCBase::Reader GetClassByName(const std::string& typeName);
    /// Handles at most one queued answer; nothing before Init.
    void DispatchMessage();

    /// An amount in this layer's currency, which the variant sets (yuan at home, dollars
    /// abroad) whatever the language: "12.3元" or "$12.3"; `fixed2` gives two decimals. The
    /// domestic form while no manager lives.
    static std::string MoneyText(money::Cents cents, bool fixed2 = false);

    /// `value` as the platform's default text form of a float ("0", "3.5", "12.3").
    static std::string FloatText(float value);

    void Deserialize(const rt::TemplateProps& props) override;
    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;
    void OnDestroy() override;

  private:
    static inline rt::Ref<RedEnvelopeManager> instance;

    rt::Routine doTextAnim(rt::Ref<rt::Text> text, money::Cents target, float duration);
    rt::Routine ShowCloseButtonLater(int token);
    void BuildAnimations();
    void BindButtons();
    void ApplyVariantTexts();
    /// Points the localisation table at the variant's language: Chinese at home, where the
    /// layer's own texts are Chinese, the device's column abroad.
    void UseVariantLanguage();
    /// Sizes the opened panel's header to `height` below the panel's top.
    void SizeHaveOpenHeader(float height);
    /// Pops a panel in, ending a pop-out still under way (whose end would hide it again).
    void PopIn(rt::SceneObject* panel);
    /// Pops a panel out and runs `done` (hiding it, mostly) when that ends.
    void PopOut(rt::SceneObject* panel, std::function<void()> done);

    int errorHandlerId_ = 0;
    // Now() = createdWallTime_ + (real-time clock - createdRealtime_).
    DateTime createdWallTime_{};
    double createdRealtime_ = 0;
    // Each ShowWaitOpen starts a new delay for the close button; older ones are void.
    int closeButtonToken_ = 0;
    // The payout account of the last withdrawal sent, as sent (trimmed).
    std::string submittedAccount_;
    // A balance an open answer stated that the money flight shows when it lands; any balance
    // set meanwhile is newer and makes it void.
    std::optional<money::Cents> moneyOnItsWay_;
};

}  // namespace vexa
