#pragma once

#include <memory>
#include <optional>

#include "net/Replies.h"
#include "runtime/core/Component.h"
#include "runtime/core/Math.h"
#include "runtime/core/Ref.h"
#include "runtime/tween/AnimationCurve.h"
#include "runtime/tween/Sequence.h"
#include "runtime/tween/Tween.h"

namespace rt {
class Button;
class Image;
class Text;
}  // namespace rt

namespace vexa {

class GCBase;

/// A tappable bubble drifting over the board and bouncing off the edges of its area; it
/// shows every abroad_BubbleInterval seconds while the server still grants bubbles, and a tap
/// asks the server for gold and opens the gold reward window. One at a time. Template
/// properties: "clickBtn" (node path of the bubble's button), "moveBox" ([width, height] of
/// the area, centred on the bubble's parent origin), "scaleCurve" (flat keys, see
/// rt::AnimationCurve::FromFlat), "bubbleRadius", "scaleDuration", "scaleSize", "moveSpeed".
class BubblePlane : public rt::Component {
  public:
    static constexpr const char* kTemplatePath = "RedPacket/BubblePlane";

    /// The live bubble, or null.
    static BubblePlane* Instance() { return instance.get(); }
    /// Bubbles the server paid gold for in this run.
    static int BubblesPaid();

    rt::Ref<rt::Button> clickBtn;
    rt::Vec2 moveBox{600, 400};
    std::shared_ptr<const rt::AnimationCurve> scaleCurve;
    float bubbleRadius = 50;
    float scaleDuration = 0.65f;
    float scaleSize = 0.1f;
    float moveSpeed = 180;
    rt::Vec3 moveDir{1, 0, 0};
    float moveLeftBorder = 0, moveRightBorder = 0, moveDownBorder = 0, moveUpBorder = 0;
    float timer = 0;
    /// Seconds between appearances; 0 until Init, and 0 means never.
    float countInterval = 0;
    bool isInit = false;
    /// A bubble request is on its way.
    bool isSendMsg = false;
    rt::Sequence scaleSequence;
    /// The last bubble answer.
    std::optional<GCBubble> gcBubble;

    void Init();
    void SetPlaneActive(bool state);
    /// Shows the bubble while the server grants more.
    void RefreshShowState();
    void ReceiveBubbleRed(const GCBase& gcBase);
    /// `startPos` + `moveDis` kept within the bounds; turns moveDir back at the bound it hits.
    rt::Vec3 BorderCheck(rt::Vec3 startPos, rt::Vec3 moveDis);
    /// The tap: asks the server for this bubble's gold.
    void OnClickBubble();

    void Deserialize(const rt::TemplateProps& props) override;
    void OnCreate() override;
    void OnEnable() override;
    void OnFrame() override;
    void OnDestroy() override;

  private:
    static inline rt::Ref<BubblePlane> instance;
    static int SurplusBubbleCount();
    bool IsShown() const;
    bool duplicate_ = false;
};

/// The bubble layer's own toast: a line rising from below the middle of the screen. One at a
/// time. Template properties: "tipsText", "tipsBG" (node paths).
class BubbleManager : public rt::Component {
  public:
    static BubbleManager* Instance() { return instance.get(); }

    rt::Ref<rt::Text> tipsText;
    rt::Ref<rt::Image> tipsBG;
    rt::Tween tipsAnim;

    void ShowTips(const std::string& tips);
    /// The "not enough gold" toast.
    void ShowNoEnoughMoney() { ShowTips("金币不足"); }

    void Deserialize(const rt::TemplateProps& props) override;
    void OnCreate() override;
    void OnDestroy() override;

  private:
    static inline rt::Ref<BubbleManager> instance;
};

}  // namespace vexa
