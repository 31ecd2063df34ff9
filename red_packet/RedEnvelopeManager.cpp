/*
 * Drives the reward layer: its panels and their animations, the login, and the money and gold kept
 * in the settings store. OnCreate hides the panels, builds the animations and binds the buttons;
 * Init takes the configuration, settles server and variant and sends the login; LoginHandle
 * spreads the answer to the balance, the gold list and the counters. RefreshState has no effect
 * until Init has set isInit. Stored balances are keyed by player id, and changes to them are
 * written first and broadcast afterwards. Panels count as showing while the mask is active.
 */
#include "red_packet/RedEnvelopeManager.h"
#include "red_packet/RedPacketTexts.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <exception>

#include "net/NetworkManager.h"
#include "net/Requests.h"
#include "net/TipsManager.h"
#include "platform/Format.h"
#include "platform/GamePlugin.h"
#include "platform/LanguageLocalizationManager.h"
#include "platform/NotificationManager.h"
#include "platform/PlatformInfo.h"
#include "red_packet/BubblePlane.h"
#include "red_packet/GoldListManager.h"
#include "red_packet/GoldPlane.h"
#include "red_packet/RedPacketVariant.h"
#include "runtime/core/Random.h"
#include "runtime/core/Scene.h"
#include "runtime/core/Template.h"
#include "runtime/log/Log.h"
#include "runtime/storage/Prefs.h"
#include "runtime/time/Time.h"
#include "runtime/tween/TweenShortcuts.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/InputField.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/UiRect.h"
#include "ui_framework/ResourcesMgr.h"

namespace vexa {

using VexaGames::Utils::Format;
using redpacket::Loc;
using redpacket::SetActive;
using redpacket::SetText;
using VexaGames::Utils::PlatformInfo;

// Gives the shortest digits that read back as the same float, so 0.1f becomes "0.1" and not a long
// expansion. Zero is taken out first, which also turns -0 into "0". Magnitudes outside 1e-5 to
// 1e15 use an exponent, and so does NaN's branch, as both comparisons fail for it.
std::string RedEnvelopeManager::FloatText(float value) {
    if (value == 0) return "0";
    char buf[64];
    const float magnitude = std::fabs(value);
    auto format = magnitude >= 1e-5f && magnitude < 1e15f ? std::chars_format::fixed
                                                           : std::chars_format::scientific;
    auto end = std::to_chars(buf, buf + sizeof buf, value, format).ptr;
    return std::string(buf, end);
}

void RedEnvelopeManager::Deserialize(const rt::TemplateProps& props) {
    Component::Deserialize(props);
    auto node = [&](const char* key) { return rt::Ref<rt::SceneObject>(props.Node(key)); };
    RedEnvelope = node("RedEnvelope");
    mask = node("mask");
    getCash = node("getCash");
    cashNum = props.Get<rt::Text>("cashNum");
    cashRecordBtn = node("cashRecordBtn");
    getAD = node("getAD");
    haveOne = node("haveOne");
    waitOpen = node("waitOpen");
    waitOpenClickButton = props.Get<rt::Button>("waitOpenClickButton");
    waitOpenDesc = props.Get<rt::Text>("waitOpenDesc");
    abroadWaitOpenTitle = props.Get<rt::Text>("abroadWaitOpenTitle");
    waitOpenClose = props.Get<rt::Button>("waitOpenClose");
    haveOpen = node("haveOpen");
    currRedNum = props.Get<rt::Text>("currRedNum");
    allRedNum = props.Get<rt::Text>("allRedNum");
    haveOpenCashTips = props.Get<rt::Text>("haveOpenCashTips");
    haveOpenTitle = props.Get<rt::Text>("haveOpenTitle");
    haveOpenGetCashTitle = props.Get<rt::Text>("haveOpenGetCashTitle");
    haveOpenGetCashImg = props.Get<rt::Image>("haveOpenGetCashImg");
    getPacketEffectObj = node("getPacketEffectObj");
    getPacketEffectText = props.Get<rt::Text>("getPacketEffectText");
    getPacketEffectImgBg = props.Get<rt::Image>("getPacketEffectImgBg");
    cashTips = node("cashTips");
    cashNoEnoughTips = props.Get<rt::Text>("cashNoEnoughTips");
    fillInfo = node("fillInfo");
    fillInfoCashTips = props.Get<rt::Text>("fillInfoCashTips");
    nameInput = props.Get<rt::InputField>("nameInput");
    acountInput = props.Get<rt::InputField>("acountInput");
    phoneInput = props.Get<rt::InputField>("phoneInput");
    SubInfo = node("SubInfo");
    acountText = props.Get<rt::Text>("acountText");
    idText = props.Get<rt::Text>("idText");
    cashRecord = node("cashRecord");
    recordID = props.Get<rt::Text>("recordID");
    recordDate = props.Get<rt::Text>("recordDate");
    recordCashNum = props.Get<rt::Text>("recordCashNum");
    recordInfoCashLimitTips = props.Get<rt::Text>("recordInfoCashLimitTips");
    winnerUrlBtn = props.Get<rt::Button>("winnerUrlBtn");
    haveOpenClose = props.Get<rt::Button>("haveOpenClose");
    cashTipsConfirm = props.Get<rt::Button>("cashTipsConfirm");
    fillInfoSubmit = props.Get<rt::Button>("fillInfoSubmit");
    waitOpenHint = node("waitOpenHint");
    haveOpenHeader = props.Get<rt::UiRect>("haveOpenHeader");
    // Emptied first, so that reading the properties again does not list a button twice. Nodes
    // without a button are left out.
    infoCloseButtons.clear();
    for (rt::SceneObject* close : props.Nodes("infoCloseButtons"))
        if (auto* button = close->GetComponent<rt::Button>()) infoCloseButtons.emplace_back(button);
}

void RedEnvelopeManager::OnCreate() {
    // The newest manager takes over and the old one's object is destroyed. OnDestroy compares
    // against this, so the old one's end cannot clear the new reference.
    if (instance && instance.get() != this) rt::Destroy(&instance->object());
    instance = this;

    SetActive(fillInfo, false);
    SetActive(SubInfo, false);
    ApplyVariantTexts();
    // Must be found before BuildAnimations, which skips the wiggle when there is no icon.
    if (getAD) getADIcon = getAD->Find("Icon");
    SetActive(cashTips, false);
    if (cashTips && !cashTips->children().empty()) cashTipsObj = cashTips->children().front();
    SetActive(haveOne, false);
    ChangeMaskState(false);

    BuildAnimations();
    // Stays paused until RefreshState shows the button that carries the icon.
    getADAnim.Pause();
    haveOneAnim.Pause();

    SetActive(waitOpen, false);
    SetActive(haveOpen, false);
    SetActive(getAD, false);
    SetActive(getCash, false);
    SetActive(cashRecord, false);
    SetActive(haveOpenCashTips, false);

    BindButtons();

    if (getPacketEffectText) {
        textEffectStartPos = getPacketEffectText->transform().localPosition();
        getPacketEffectText->object().SetActive(false);
        SetActive(getPacketEffectObj, false);
    }
    // Provisional: SetIsBoard sets it to false for the abroad variant whatever the system language
    // is.
    isCN = PlatformInfo::SystemLanguageIsChinese();
    // Wall clock and running time are read back to back, so the two values describe the same
    // moment.
    createdWallTime_ = VexaGames::Utils::GameUtils::ConvertTimeMillis(
        VexaGames::Utils::GameUtils::CurrentTimeMillis());
    createdRealtime_ = rt::Time::state().realtime;
}

// Connects each button to a member function through one helper. A button the template lacks is
// skipped, and every click checks that the manager still lives before calling it.
void RedEnvelopeManager::BindButtons() {
    rt::Ref<RedEnvelopeManager> self(this);
    auto bind = [self](rt::Button* button, void (RedEnvelopeManager::*handler)()) {
        if (!button) return;
        button->onClick.AddListener([self, handler] {
            if (self) (self.get()->*handler)();
        });
    };
    // For nodes held as plain objects, whose button has to be looked up first.
    auto buttonOf = [](const rt::Ref<rt::SceneObject>& obj) {
        return obj ? obj->GetComponent<rt::Button>() : nullptr;
    };
    bind(waitOpenClickButton.get(), &RedEnvelopeManager::WaitOpenHandler);
    bind(waitOpenClose.get(), &RedEnvelopeManager::CloseRedEnvelope);
    bind(haveOpenClose.get(), &RedEnvelopeManager::CloseRedEnvelope);
    bind(buttonOf(getAD), &RedEnvelopeManager::GetADHandler);
    bind(buttonOf(getCash), &RedEnvelopeManager::GetCashHandler);
    bind(buttonOf(cashRecordBtn), &RedEnvelopeManager::OpenCashRecord);
    bind(haveOpenGetCashImg ? haveOpenGetCashImg->GetComponent<rt::Button>() : nullptr,
         &RedEnvelopeManager::OpenCashTips);
    bind(cashTipsConfirm.get(), &RedEnvelopeManager::CloseCashTips);
    bind(fillInfoSubmit.get(), &RedEnvelopeManager::OnSubInfoHandle);
    for (const auto& close : infoCloseButtons) bind(close.get(), &RedEnvelopeManager::CloseInfo);
}

void RedEnvelopeManager::PopIn(rt::SceneObject* panel) {
    if (!panel) return;
    // A hide still running would pull the scale down against the new show, so it is stopped first.
    rt::KillTweens(panel->transform());
    ObjShowAnim(panel, true);
}

// With a null panel this returns without calling done, so nothing a caller must have happen may
// depend on it alone.
void RedEnvelopeManager::PopOut(rt::SceneObject* panel, std::function<void()> done) {
    if (!panel) return;
    rt::KillTweens(panel->transform());
    ObjShowAnim(panel, false).OnDone(std::move(done));
}

void RedEnvelopeManager::BuildAnimations() {
    if (waitOpenClickButton) {
        rt::Transform& button = waitOpenClickButton->transform();
        // Squashes and stretches the button in turn, ending at scale 1 so that the restart does
        // not jump. One round takes 0.4 + 0.4 + 0.3 + 0.3 + 0.2 = 1.6 seconds.
        openBtnAnimSequence =
            rt::Tweens::Sequence()
                .Append(rt::ScaleTo(button, {1.2f, 0.8f, 1}, 0.4f).Ease(rt::Ease::InBack))
                .Append(rt::ScaleTo(button, {0.8f, 1.2f, 1}, 0.4f).Ease(rt::Ease::InBack))
                .Append(rt::ScaleTo(button, {1.15f, 0.85f, 1}, 0.3f).Ease(rt::Ease::InBack))
                .Append(rt::ScaleTo(button, {0.85f, 1.15f, 1}, 0.3f).Ease(rt::Ease::InBack))
                .Append(rt::ScaleTo(button, {1, 1, 1}, 0.2f).Ease(rt::Ease::OutBack))
                .Repeat(-1, rt::RepeatKind::Restart)
                .SetOwner(&waitOpenClickButton->object());
        // Played by Init in the domestic variant only.
        openBtnAnimSequence.Pause();
    }
    if (getADIcon) {
        rt::Transform& icon = getADIcon->transform();
        // The swing is uneven: an animEuler of 20 would give -20, 10, -20, 10, -20, 10 and then
        // -11.
        const float big = -animEuler;
        const float small = animEuler / 2;
        rt::Sequence wiggle = rt::Tweens::Sequence();
        for (float angle : {big, small, big, small, big, small, -11.0f})
            wiggle.Append(rt::RotateTo(icon, angle, animTime));
        // Played back and forth, the wiggle returns along the same angles and needs no reset to a
        // start angle. The gap of one second is part of the sequence and so separates the swings.
        getADAnim =
            wiggle.AppendGap(1).Repeat(-1, rt::RepeatKind::BackAndForth).SetOwner(getADIcon.get());
    }
}

void RedEnvelopeManager::OnStart() {
    // Has an effect only when Init ran before the first frame; otherwise Init refreshes the state
    // itself.
    RefreshState();
}

void RedEnvelopeManager::OnFrame() {
    DispatchMessage();
}

void RedEnvelopeManager::OnDestroy() {
    if (instance.get() == this) instance.reset();
    // The handler list is static and outlives this object, so the entry has to be taken out here.
    // An id of 0 means none was added.
    if (errorHandlerId_) NetworkManager::errorHandlerAction.Remove(errorHandlerId_);
    errorHandlerId_ = 0;
}

// May be called again: configuration, server address and language are then taken anew, while the
// listener, the network setup, the error handler and the login belong to the first full run alone.
// A null configuration clears the stored one and ends here, and so does one with the red envelope
// switched off, though that one stays stored.
void RedEnvelopeManager::Init(const RedPacketConfig* config,
                              std::shared_ptr<RedPacketListener> listener) {
    if (config)
        redPacketConfig = *config;
    else
        redPacketConfig.reset();
    if (!redPacketConfig || !redPacketConfig->isOpenRedEnvelope) return;

    // A set notificationInit replaces the real notification manager entirely.
    if (notificationInit)
        notificationInit(redPacketConfig->abroad_areNotificationsEnable);
    else
        NotificationManager::Instance().Init(redPacketConfig->abroad_areNotificationsEnable);
    if (auto* resources = uiframework::ResourcesMgr::GetInstance())
        resources->SetLoadExtraPath("UI/");

    const auto& urls = redPacketConfig->redPacketServerUrl;
    // One of the configured addresses is picked at random for this run. A non-empty
    // serverUrlOverride wins over it, and an empty result is logged without stopping the start.
    url = urls.empty() ? "" : urls[rt::Random::Range(0, static_cast<int>(urls.size()))];
    if (!serverUrlOverride.empty()) url = serverUrlOverride;
    if (url.empty()) rt::Log::Error("no reward server address in the red-packet configuration");

    // Comes before the labels are rewritten, so that texts looked up from here on are in the
    // variant's language.
    UseVariantLanguage();
    if (redPacketConfig->isAbroad)
        SetIsBoard();
    else
        openBtnAnimSequence.Play();
    // Everything below adds handlers or sends requests, and would do so twice on a repeated call.
    if (isInit) return;

    if (winnerUrlBtn) {
        const std::string& winners = redPacketConfig->winnersUrl;
        winnerUrlBtn->object().SetActive(!winners.empty());
        rt::Ref<RedEnvelopeManager> self(this);
        winnerUrlBtn->onClick.AddListener([self] {
            // The address is read at the click, so a configuration from a later Init counts. The
            // button's visibility, by contrast, is settled here once.
            if (!self || !self->redPacketConfig) return;
            // A page that fails to open is logged and must not throw into the button's event.
            try {
                VexaGames::Utils::GamePlugin::openWebView(self->redPacketConfig->winnersUrl,
                                                          Loc("WINNERS"));
            } catch (const std::exception& e) {
                rt::Log::Error(std::string("winners page not opened: ") + e.what());
            }
        });
    }

    redPacketListener = std::move(listener);
    NetworkManager::Init(this);
    // Set before the login and before the RefreshState below, which returns at once while this is
    // false.
    isInit = true;

    rt::Ref<RedEnvelopeManager> self(this);
    errorHandlerId_ = NetworkManager::errorHandlerAction.Add([self](CGBase&) {
        // Abroad the layer speaks the device's language, the toast too.
        const bool abroad = self && self->isAbroad;
        TipsManager::Show(abroad ? Loc("networkError") : kNetworkErrorTips);
        if (self) self->isHaveSub = false;
    });

    SetActive(getCash, true);
    SendLoginMsg();
    RefreshState();
}

// Switches to the abroad variant. The flags come first because ApplyVariantTexts hands isAbroad to
// the texts it visits; the other order would leave them in the domestic form.
void RedEnvelopeManager::SetIsBoard() {
    isCN = false;
    isAbroad = true;
    ApplyVariantTexts();
    RefreshWaitOpenDesc();
    SetCashLimit(cashLimit);
    if (isShow) SetActive(RedEnvelope, true);
}

// Abroad no language is fixed; otherwise it is Chinese, also when no configuration is stored.
void RedEnvelopeManager::UseVariantLanguage() {
    const bool abroad = redPacketConfig && redPacketConfig->isAbroad;
    if (auto* table = LanguageLocalizationManager::GetInstance())
        table->UseLanguage(abroad ? std::nullopt
                                  : std::optional<NativeSystemLanguage>(NativeSystemLanguage::CN));
}

// For a header 600 wide and a height of 200, the corner offset is (-300, -200).
void RedEnvelopeManager::SizeHaveOpenHeader(float height) {
    // The header hangs from the panel's top (anchors and pivot there), centred: its lower
    // corner is half its width to the left and `height` down.
    if (haveOpenHeader) haveOpenHeader->SetBottomLeftOffset({haveOpenHeader->rect().x, -height});
}

// Usable without a live manager, in which case the domestic form is given: 1230 cents read
// "12.3元", or "$12.3" abroad.
std::string RedEnvelopeManager::MoneyText(money::Cents cents, bool fixed2) {
    const RedEnvelopeManager* manager = Instance();
    return money::Shown(cents, manager && manager->isAbroad, fixed2);
}

// Visits the whole tree below this object with its own stack instead of recursion. It does not ask
// whether a node is active, so panels hidden by OnCreate get their variant before they are first
// shown.
void RedEnvelopeManager::ApplyVariantTexts() {
    std::vector<rt::SceneObject*> pending{&object()};
    while (!pending.empty()) {
        rt::SceneObject* node = pending.back();
        pending.pop_back();
        for (auto* variant : node->GetComponents<RedPacketVariant>()) variant->Apply(isAbroad);
        for (auto* child : node->children()) pending.push_back(child);
    }
}

void RedEnvelopeManager::SendLoginMsg() {
    // A login hands out a new gold list, and the server forgets what is left of the last one:
    // amounts used from it (in an earlier run, say) are reported first, and the answer to that
    // report sends the login.
    GoldListManager& gold = GoldListManager::Instance();
    if (gold.useCount > 0) {
        gold.SyncGoldData(false);
        return;
    }
    auto login = std::make_shared<CGLogin>();
    login->SendMessage(5000);
    rt::Ref<RedEnvelopeManager> self(this);
    login->AddMessageEvent([self](const GCBase& gcBase) {
        // The cast is to a reference, so an answer of another type throws std::bad_cast and never
        // reaches LoginHandle.
        if (self) self->LoginHandle(dynamic_cast<const GCLogin&>(gcBase));
    });
}

// Takes over a login answer in a fixed order: id, balance, limit, screen state, then the gold list
// and what builds on it. The listener is told last, when the rest is in place, and hears nothing
// if an earlier step throws.
void RedEnvelopeManager::LoginHandle(const GCLogin& gcLogin) {
    GcLogin = gcLogin;
    playerId = gcLogin.id;
    CGBase::SetUserId(gcLogin.id);

    isLoginSuccess = true;
    isHaveRedCash = gcLogin.hasRedPacket;
    SetActive(haveOpenCashTips, true);
    // A stated 0 is a real balance and is stored, unlike an absent value.
    if (gcLogin.sumCash)
        SetPlayerMoney(*gcLogin.sumCash, false);
    else
        SetPlayerCents(GetPlayerCents(), false);  // nothing stated: this id's stored balance
    // A limit of 0 means none was given, and the present one stays.
    if (gcLogin.cashLimit != 0) SetCashLimit(gcLogin.cashLimit);

    rt::Log::Info("playerId:" + std::to_string(playerId));
    rt::Prefs::Instance().SetString(CGBase::PLAYERID_KEY, std::to_string(playerId));

    RequestCashRecord();
    RefreshState();

    // A bad gold list stops the handler here; what is above stays done.
    GoldListManager::Instance().Init(gcLogin);
    // The counters and the bubble plane start only after the gold list has taken in the answer.
    for (GoldPlane* counter : GoldPlane::InstanceList()) counter->Init();
    if (BubblePlane* bubble = BubblePlane::Instance()) bubble->Init();

    if (redPacketListener) redPacketListener->onInitSuccess(gcLogin);
}

// The configured name wins; the platform's identifier stands in when it is empty or there is no
// configuration. A live manager also remembers the result, while without one it is only returned.
std::string RedEnvelopeManager::GetFakerPackName() {
    RedEnvelopeManager* manager = Instance();
    std::string name;
    if (manager && manager->redPacketConfig && !manager->redPacketConfig->fakerPacketName.empty())
        name = manager->redPacketConfig->fakerPacketName;
    else
        name = PlatformInfo::Get().identifier;
    if (manager) manager->fakerPackName = name;
    return name;
}

bool RedEnvelopeManager::isShowingRedEnvelope() const {
    return mask && mask->activeOwn();
}

void RedEnvelopeManager::RefreshShowState(bool state) {
    SetActive(RedEnvelope, state);
}

// Unlike RefreshShowState this also records the choice in isShow, which SetIsBoard consults before
// it shows the layer. The choice is kept even when no manager lives yet.
void RedEnvelopeManager::RefreshShowGlobalState(bool state) {
    isShow = state;
    if (RedEnvelopeManager* manager = Instance()) SetActive(manager->RedEnvelope, state);
}

void RedEnvelopeManager::RefreshState() {
    if (!isInit) return;
    // Both are switched off first, so exactly one of the two shows afterwards: the ad button when
    // a red packet is waiting, the cash button otherwise.
    SetActive(getAD, false);
    SetActive(getCash, false);
    if (isHaveRedCash) {
        SetActive(getAD, true);
        getADAnim.Play();
    } else {
        SetActive(getCash, true);
    }
    SetText(cashNum, money::Shown(GetPlayerCents(), isAbroad));
    // The record button appears only once a cash record is held.
    SetActive(cashRecordBtn, lastCashRecord.has_value());
}

// The open and close actions run on a real change only; asking for the present state again
// triggers neither. They run before the mask switches, so isShowingRedEnvelope still reports the
// old state inside them.
void RedEnvelopeManager::ChangeMaskState(bool state) {
    if (!mask) return;
    const bool active = mask->activeOwn();
    if (active && !state)
        ExecuteCloseAction();
    else if (!active && state)
        ExecuteOpenAction();
    mask->SetActive(state);
}

// A one-time action takes precedence, and the standing openAction is passed over on that occasion.
void RedEnvelopeManager::ExecuteOpenAction() {
    if (checkRedPacketOpenAction) {
        // Moved out and cleared before the call, so the action can set a successor for the next
        // opening without having it wiped afterwards.
        auto action = std::move(checkRedPacketOpenAction);
        checkRedPacketOpenAction = nullptr;
        action();
    } else if (openAction) {
        openAction();
    }
}

// Mirrors ExecuteOpenAction: one-time action first, cleared before it runs, and the standing one
// only in its absence.
void RedEnvelopeManager::ExecuteCloseAction() {
    if (checkRedPacketCloseAction) {
        auto action = std::move(checkRedPacketCloseAction);
        checkRedPacketCloseAction = nullptr;
        action();
    } else if (closeAction) {
        closeAction();
    }
}

void RedEnvelopeManager::DebugLog(const std::string& s) const {
    if (redPacketConfig && redPacketConfig->debugOn) rt::Log::Info(s);
}

// Showing activates the object and grows it from half size. Hiding shrinks it to a tenth and
// leaves it active, so switching it off is up to the caller, for instance in PopOut's done. Each
// direction sets its own start scale, so an interrupted tween leaves no trace.
rt::Tween RedEnvelopeManager::ObjShowAnim(rt::SceneObject* obj, bool state) {
    if (!obj) return {};
    rt::Transform& t = obj->transform();
    if (state) {
        obj->SetActive(true);
        t.SetLocalScale({0.5f, 0.5f, 0.5f});
        return rt::ScaleTo(t, 1.0f, showAnimDuration).Ease(rt::Ease::OutBack);
    }
    t.SetLocalScale({1, 1, 1});
    return rt::ScaleTo(t, 0.1f, hideAnimDuration).Ease(rt::Ease::InBack);
}

// Balances and counters.

namespace {
// The stored id comes first, so balances of the last known player can be read before a login
// answers. Without one, the manager's id is used, or 0 when no manager lives.
std::string IdText() {
    rt::Prefs& prefs = rt::Prefs::Instance();
    if (prefs.HasKey(CGBase::PLAYERID_KEY)) return prefs.GetString(CGBase::PLAYERID_KEY);
    RedEnvelopeManager* manager = RedEnvelopeManager::Instance();
    return std::to_string(manager ? manager->playerId : 0);
}
}  // namespace

std::string RedEnvelopeManager::PLAYER_MONEY_KEY() {
    return IdText() + kMoneyKeySuffix;
}

std::string RedEnvelopeManager::PLAYER_GOLD_KEY() {
    return IdText() + kGoldKeySuffix;
}

std::string RedEnvelopeManager::PLAYER_GOLD_USE_KEY() {
    return IdText() + kGoldUseCountKeySuffix;
}

float RedEnvelopeManager::GetPlayerMoney() {
    return rt::Prefs::Instance().GetFloat(PLAYER_MONEY_KEY(), 0);
}

money::Cents RedEnvelopeManager::GetPlayerCents() {
    return money::FromYuan(GetPlayerMoney());
}

void RedEnvelopeManager::SetPlayerMoney(float num, bool isNeedPlayAnim) {
    // Written as a negation so that NaN is refused along with negative numbers; num < 0 would let
    // it pass. The old balance then takes the usual path, so the label and the listeners are still
    // refreshed.
    if (!(num >= 0)) {
        rt::Log::Warning("money balance " + FloatText(num) + " is no balance; kept " +
                         money::Text(GetPlayerCents()));
        SetPlayerCents(GetPlayerCents(), isNeedPlayAnim);
        return;
    }
    SetPlayerCents(money::FromYuan(num), isNeedPlayAnim);
}

void RedEnvelopeManager::SetPlayerCents(money::Cents balance, bool isNeedPlayAnim) {
    if (isNeedPlayAnim)
        DoText(cashNum.get(), money::ToYuan(balance), 0.5f);
    else
        SetText(cashNum, Format(Loc("多少钱"), {money::Shown(balance, isAbroad, balance > 0)}));
    rt::Prefs::Instance().SetFloat(PLAYER_MONEY_KEY(), money::ToYuan(balance));
    playerCents = balance;
    moneyOnItsWay_.reset();
    RefreshHaveOpenCashTip();
    // Last, so that listeners find the store and playerCents already in agreement.
    cashChange.BroadCastEvent();
}

std::int64_t RedEnvelopeManager::GetPlayerGold() {
    return rt::Prefs::Instance().GetLong(PLAYER_GOLD_KEY(), 0);
}

void RedEnvelopeManager::SetPlayerGold(std::int64_t value) {
    // Stored before the broadcast, so a listener that calls GetPlayerGold sees the new amount.
    rt::Prefs::Instance().SetLong(PLAYER_GOLD_KEY(), value);
    goldChange.BroadCastEvent();
}

void RedEnvelopeManager::DoText(rt::Text* text, float floatNum, float duration) {
    if (!text) return;
    StartRoutine(doTextAnim(text, money::FromYuan(floatNum), duration));
}

// Counts the label from the stored balance to the target. The duration is a divisor and must be
// above zero, and textAnimSpeed must be at least 1, or the loop would neither wait nor advance.
rt::Routine RedEnvelopeManager::doTextAnim(rt::Ref<rt::Text> text, money::Cents target,
                                           float duration) {
    const money::Cents start = GetPlayerCents();
    const double step = rt::Time::fixedStep();
    // Whole cents a second: the count-up moves by the same amount every step.
    const auto rate = static_cast<money::Cents>(
        std::llround(static_cast<double>(target - start) / static_cast<double>(duration)));
    double current = static_cast<double>(start);
    float elapsed = 0;
    // The variant's currency, as on the label at rest: one balance, one sign.
    const bool abroad = isAbroad;
    rt::Log::Info(money::Text(start) + "|" + money::Text(target) + "|" + money::Text(rate));
    while (elapsed < duration) {
        // The label can be destroyed during a wait, so it is checked again on each pass.
        if (!text) co_return;
        text->SetText(money::Shown(std::llround(current), abroad, true));
        // Waits textAnimSpeed steps per update and then advances time and amount by as many, so a
        // larger value makes the count coarser but not slower.
        for (int i = 0; i < textAnimSpeed; ++i) co_await rt::NextFixedStep{};
        elapsed += static_cast<float>(step) * static_cast<float>(textAnimSpeed);
        current += static_cast<double>(rate) * step * textAnimSpeed;
    }
    // Writes the exact target, whatever rounding the passes gathered, and drops trailing zeros:
    // $14.80 on the way, $15 at rest.
    if (text) text->SetText(money::Shown(target, abroad));
}

// This counter and the two below use keys without the player id, so unlike the balances they carry
// over when the id changes. A counter never stored reads as 0.
int RedEnvelopeManager::RedPacketOpenAllCount() {
    return rt::Prefs::Instance().GetInt(kOpenAllCountKey, 0);
}
void RedEnvelopeManager::SetRedPacketOpenAllCount(int value) {
    rt::Prefs::Instance().SetInt(kOpenAllCountKey, value);
}
int RedEnvelopeManager::RedPacketOpenCount() {
    return rt::Prefs::Instance().GetInt(kOpenCountKey, 0);
}
void RedEnvelopeManager::SetRedPacketOpenCount(int value) {
    rt::Prefs::Instance().SetInt(kOpenCountKey, value);
}
int RedEnvelopeManager::RedPacketCloseCount() {
    return rt::Prefs::Instance().GetInt(kCloseCountKey, 0);
}
void RedEnvelopeManager::SetRedPacketCloseCount(int value) {
    rt::Prefs::Instance().SetInt(kCloseCountKey, value);
}

}  // namespace vexa
