/*
 * Floats a clickable bubble about a box and pays gold for it, and shows the bubble layer's toasts.
 * OnFrame counts time while the bubble is hidden and then shows it at a random place; a click
 * sends a request, and the reply hides the bubble, updates the remaining count and opens the
 * reward window. That count lives in RedEnvelopeManager's login data, which the frame timer reads
 * and the reply writes. Init takes the interval from the server's configuration.
 */
#include "red_packet/BubblePlane.h"

#include <cmath>

#include "ads/AdSeams.h"
#include "net/Requests.h"
#include "red_packet/GoldComponents.h"
#include "red_packet/GoldListManager.h"
#include "red_packet/ReceiveGoldWindow.h"
#include "red_packet/RedEnvelopeManager.h"
#include "runtime/app/RunLocal.h"
#include "runtime/app/Screen.h"
#include "runtime/core/Random.h"
#include "runtime/core/Scene.h"
#include "runtime/core/SceneObject.h"
#include "runtime/core/Template.h"
#include "runtime/time/Time.h"
#include "runtime/tween/TweenShortcuts.h"
#include "runtime/tween/Tweens.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Text.h"
#include "ui_framework/GameUIManager.h"

namespace vexa {

namespace {

rt::RunLocal<int>& PaidCounter() {
    static rt::RunLocal<int> paid{0};
    return paid;
}

}  // namespace

int BubblePlane::BubblesPaid() {
    return PaidCounter().get();
}

void BubblePlane::Deserialize(const rt::TemplateProps& props) {
    Component::Deserialize(props);
    clickBtn = props.Get<rt::Button>("clickBtn");
    moveBox = props.GetVec2("moveBox", moveBox);
    const std::vector<float> keys = props.Floats("scaleCurve");
    scaleCurve = std::make_shared<const rt::AnimationCurve>(
        keys.empty() ? rt::AnimationCurve::EaseInOut(0, 0, 1, 1)
                     : rt::AnimationCurve::FromFlat(keys));
    bubbleRadius = props.Float("bubbleRadius", bubbleRadius);
    scaleDuration = props.Float("scaleDuration", scaleDuration);
    scaleSize = props.Float("scaleSize", scaleSize);
    moveSpeed = props.Float("moveSpeed", moveSpeed);
}

void BubblePlane::OnCreate() {
    // The first plane wins: a later one destroys its own object and sets duplicate_, which keeps
    // OnEnable and OnFrame from doing anything should they still run.
    if (instance && instance.get() != this) {
        duplicate_ = true;
        rt::Destroy(&object());
        return;
    }
    instance = this;
    // Covers a component that was created without Deserialize, which otherwise sets the curve.
    if (!scaleCurve) scaleCurve = std::make_shared<const rt::AnimationCurve>(
                         rt::AnimationCurve::EaseInOut(0, 0, 1, 1));

    if (clickBtn) {
        rt::Transform& bubble = clickBtn->transform();
        // Squashes and stretches in turn, without end: a scaleSize of 0.1 goes to 1.1 wide by 0.9
        // high, then to 0.9 by 1.1.
        scaleSequence =
            rt::Tweens::Sequence()
                .Append(rt::ScaleTo(bubble, {1 + scaleSize, 1 - scaleSize, 1}, scaleDuration)
                            .Ease(scaleCurve))
                .Append(rt::ScaleTo(bubble, {1 - scaleSize, 1 + scaleSize, 1}, scaleDuration)
                            .Ease(scaleCurve))
                .Repeat(-1, rt::RepeatKind::BackAndForth)
                .SetOwner(&clickBtn->object());
        scaleSequence.Play();
    }

    // The borders apply to the bubble's centre, so the radius is taken off each side: a box 800
    // wide with radius 100 gives -300 to 300. The box must be at least two radii in each
    // direction, or the borders would cross.
    moveLeftBorder = -moveBox.x / 2 + bubbleRadius;
    moveRightBorder = moveBox.x / 2 - bubbleRadius;
    moveDownBorder = -moveBox.y / 2 + bubbleRadius;
    moveUpBorder = moveBox.y / 2 - bubbleRadius;

    float x = rt::Random::Range(-1.0f, 1.0f);
    const float y = rt::Random::Range(-1.0f, 1.0f);
    // A zero vector has no direction and would divide by zero below. Scaling to length 1 leaves
    // the speed to moveSpeed alone.
    if (x == 0 && y == 0) x = 1;
    const float length = std::sqrt(x * x + y * y);
    moveDir = {x / length, y / length, 0};

    // The listener can outlive the plane, so it holds a Ref and tests it before the call; the
    // request's callbacks do the same.
    rt::Ref<BubblePlane> self(this);
    if (clickBtn)
        clickBtn->onClick.AddListener([self] {
            if (self) self->OnClickBubble();
        });
    SetPlaneActive(false);
}

void BubblePlane::OnDestroy() {
    // A duplicate passes here too and must not clear the reference to the first plane.
    if (instance.get() == this) instance.reset();
}

void BubblePlane::OnEnable() {
    if (duplicate_) return;
    RedEnvelopeManager* manager = RedEnvelopeManager::Instance();
    // Without a connection isInit stays false, so a later enable can still take the interval.
    if (manager && manager->isConnectServer()) Init();
}

void BubblePlane::Init() {
    if (isInit) return;
    isInit = true;
    RedEnvelopeManager* manager = RedEnvelopeManager::Instance();
    if (manager && manager->redPacketConfig)
        countInterval = manager->redPacketConfig->abroad_BubbleInterval;
}

int BubblePlane::SurplusBubbleCount() {
    RedEnvelopeManager* manager = RedEnvelopeManager::Instance();
    return manager ? manager->GcLogin.surplusBubbleCount : 0;
}

bool BubblePlane::IsShown() const {
    return clickBtn && clickBtn->object().activeOwn();
}

void BubblePlane::SetPlaneActive(bool state) {
    if (!clickBtn) return;
    rt::SceneObject& bubble = clickBtn->object();
    bubble.SetActive(state);
    if (state) {
        // Each showing picks a new place within the borders, while the direction of travel carries
        // on.
        rt::Vec3 p = bubble.transform().localPosition();
        p.x = rt::Random::Range(moveLeftBorder, moveRightBorder);
        p.y = rt::Random::Range(moveDownBorder, moveUpBorder);
        bubble.transform().SetLocalPosition(p);
    }
}

void BubblePlane::RefreshShowState() {
    if (SurplusBubbleCount() > 0) SetPlaneActive(true);
}

void BubblePlane::OnFrame() {
    if (duplicate_ || !clickBtn) return;
    const float dt = rt::Time::step();
    // An interval of 0 switches the timed showing off. The timer pauses, without being reset,
    // while the bubble is shown or none are left.
    if (countInterval != 0 && SurplusBubbleCount() > 0 && !IsShown()) {
        timer += dt;
        if (timer > countInterval) {
            timer = 0;
            RefreshShowState();
        }
    }
    rt::Transform& bubble = clickBtn->transform();
    // The bubble also moves while hidden, which does no harm to the next showing because that
    // picks a new place.
    bubble.SetLocalPosition(BorderCheck(bubble.localPosition(), moveDir * (moveSpeed * dt)));
}

// Moves one step and bounces off the borders, changing moveDir as a side effect. With the right
// border at 300, a step from 298 to 303 ends at 300 with x reversed. Putting the bubble exactly on
// the border makes the next step lead inward instead of reversing again. The axes are tested
// separately, so a corner can reverse both at once.
rt::Vec3 BubblePlane::BorderCheck(rt::Vec3 startPos, rt::Vec3 moveDis) {
    rt::Vec3 p = startPos + moveDis;
    if (p.x < moveLeftBorder) {
        moveDir = {-moveDir.x, moveDir.y, 0};
        p.x = moveLeftBorder;
    }
    if (p.x > moveRightBorder) {
        moveDir = {-moveDir.x, moveDir.y, 0};
        p.x = moveRightBorder;
    }
    if (p.y < moveDownBorder) {
        moveDir = {moveDir.x, -moveDir.y, 0};
        p.y = moveDownBorder;
    }
    if (p.y > moveUpBorder) {
        moveDir = {moveDir.x, -moveDir.y, 0};
        p.y = moveUpBorder;
    }
    return p;
}

void BubblePlane::OnClickBubble() {
    // One request at a time: further clicks are ignored until the reply or the error callback
    // clears the flag.
    if (isSendMsg) return;
    VexaGames::ad::AdSeams::TrackEvent("clickBubblePlane", PlayerTrackingParameters());
    isSendMsg = true;
    auto request = std::make_shared<CGBubble>();
    request->SendMessage(5000);
    rt::Ref<BubblePlane> self(this);
    request->AddMessageEvent([self](const GCBase& gcBase) {
        if (self) self->ReceiveBubbleRed(gcBase);
    });
    request->AddErrorAction([self] {
        if (self) self->isSendMsg = false;
    });
}

void BubblePlane::ReceiveBubbleRed(const GCBase& gcBase) {
    isSendMsg = false;
    // The cast throws std::bad_cast for a reply of another type; the flag is already cleared by
    // then, so the bubble can still be clicked.
    gcBubble = dynamic_cast<const GCBubble&>(gcBase);
    SetPlaneActive(false);
    // OnFrame reads this count, so a reply with 0 left stops further bubbles from appearing.
    if (RedEnvelopeManager* manager = RedEnvelopeManager::Instance())
        manager->GcLogin.surplusBubbleCount = gcBubble->surplusBubbleCount;
    // A reply without gold still hides the bubble and opens the window, but does not count as
    // paid.
    if (gcBubble->gold > 0) ++PaidCounter().get();
    if (auto* windows = uiframework::GameUIManager::GetInstance())
        windows->OpenUI<ReceiveGoldWindow>();
    // The balance the server states holds this bubble's gold, which the reward window owes.
    if (gcBubble->currentGold) GoldListManager::Instance().ApplyServerGold(*gcBubble->currentGold);
}

// The bubble layer's toast.

void BubbleManager::Deserialize(const rt::TemplateProps& props) {
    Component::Deserialize(props);
    tipsText = props.Get<rt::Text>("tipsText");
    tipsBG = props.Get<rt::Image>("tipsBG");
}

void BubbleManager::OnCreate() {
    // Here the newest wins, unlike with BubblePlane: the earlier toast object is destroyed and
    // this one takes its place.
    if (instance && instance.get() != this) rt::Destroy(&instance->object());
    instance = this;
    if (tipsBG) {
        // Sizes the toast for a screen 1080 wide: at 1440 the scale is about 1.33.
        const float s = static_cast<float>(rt::Screen::width()) / 1080.0f;
        tipsBG->transform().SetLocalScale({s, s, s});
        tipsBG->SetEnabled(false);
    }
    if (tipsText) tipsText->object().SetActive(false);
}

void BubbleManager::OnDestroy() {
    if (instance.get() == this) instance.reset();
}

void BubbleManager::ShowTips(const std::string& tips) {
    if (!tipsBG || !tipsText) return;
    // A toast still running is stopped first; otherwise two tweens would move the same background,
    // and the end of the older one would hide the new text early.
    if (tipsAnim.IsActive()) {
        tipsAnim.Rewind();
        tipsAnim.Kill();
    }
    rt::Transform& bg = tipsBG->transform();
    const int height = rt::Screen::height();
    // The toast rises from a fifth of the screen height below the origin to a quarter above it: at
    // 1920 from -384 to 480.
    bg.SetLocalPosition({0, static_cast<float>(-(height / 5)), 0});
    tipsText->SetText(tips);
    rt::Ref<BubbleManager> self(this);
    tipsAnim = rt::LocalMoveYTo(bg, static_cast<float>(height / 4), 2).OnDone([self] {
        if (!self) return;
        if (self->tipsText) self->tipsText->object().SetActive(false);
        if (self->tipsBG) self->tipsBG->SetEnabled(false);
    });
    tipsText->object().SetActive(true);
    tipsBG->SetEnabled(true);
}

}  // namespace vexa
