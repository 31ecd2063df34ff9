#pragma once

#include <memory>
#include <vector>

#include "runtime/core/Component.h"
#include "runtime/core/Ref.h"
#include "runtime/routine/Routine.h"

namespace rt {
class Canvas;
class Image;
class Sprite;
class Transform;
}  // namespace rt

namespace vexa {

/// The pictures of the payout services the abroad variant shows, one field each (sprite
/// names as template properties of the same names). Cloned from its template on first use and
/// kept across scenes.
class Red1AbroadPayImg : public rt::Component {
  public:
    static constexpr const char* kTemplatePath = "Red1AbroadPayImg";

    /// The live holder; cloned when none lives. Null without a scene or template (logged).
    static Red1AbroadPayImg* Instance();

    std::shared_ptr<rt::Sprite> PayPayIcon, GooglePlayIcon, NubackIcon, BancoIcon, MoMoIcon,
        ZaloIcon, GCashIcon, PayMayaIcon, OVOIcon, DANAIcon, GojekIcon, LinkAjaIcon,
        TrueMoneyIcon, KPlusIcon, AirPay;

    void Deserialize(const rt::TemplateProps& props) override;
    void OnCreate() override;
    void OnDestroy() override;

  private:
    static inline rt::Ref<Red1AbroadPayImg> instance;
};

/// A strip of payout-service icons. In the languages with local services it scrolls right,
/// each icon wrapping to the start with the picture of the one before it; elsewhere it shows
/// the two general icons side by side. Template property: "moveSpeed" (200).
class Red1IconMove : public rt::Component {
  public:
    /// The strip's own width.
    float maxMoveDistance = 0;
    float moveSpeed = 200;
    /// The strip and its descendants, the strip first.
    std::vector<rt::Transform*> transformList;
    /// The images of the strip and its descendants, in the same order.
    std::vector<rt::Image*> iconList;
    bool isStartMove = true;

    void Deserialize(const rt::TemplateProps& props) override;
    void OnCreate() override;
    void OnFrame() override;
};

/// Makes the image on its object cover its canvas, keeping the picture's proportions; the
/// picture overflows the canvas in one direction.
class RedPacketImageAutoSize : public rt::Component {
  public:
    rt::Ref<rt::Image> _image;
    rt::Ref<rt::Canvas> _canvas;

    void Refresh();

    void OnCreate() override;
    void OnStart() override;

  private:
    rt::Routine RefreshAtEndOfFrame();
};

}  // namespace vexa
