#pragma once

#include <vector>

#include "runtime/core/Component.h"
#include "runtime/core/Ref.h"

namespace rt {
class Button;
class SceneObject;
class Text;
}  // namespace rt

namespace vexa {

/// A gold counter: the stored gold on a button that opens the gold window. Several may live,
/// one per screen that shows gold; flying coins land on the last one created. Template
/// properties: "allObj" (the whole counter), "moneyNum" (the label), "showBtn" and "show2Btn"
/// (node paths).
class GoldPlane : public rt::Component {
  public:
    static constexpr const char* kTemplatePath = "RedPacket/GoldPlane";

    /// The live counters in creation order.
    static std::vector<GoldPlane*> InstanceList();
    /// The last live counter created, or null.
    static GoldPlane* LastInstance();

    rt::Ref<rt::SceneObject> allObj;
    rt::Ref<rt::Text> moneyNum;
    rt::Ref<rt::Button> showBtn, show2Btn;
    bool isInit = false;

    /// Once: shows the counter when the gold layer is switched on.
    void Init();
    void RefreshMoney();
    /// Tracks "clickGoldPlane" and opens the gold window.
    void OnOpenGoldInfoWindow();
    /// Where flying coins land: the object of showBtn.
    rt::SceneObject* GetRedMoveEndTransform() const;

    void Deserialize(const rt::TemplateProps& props) override;
    void OnCreate() override;
    void OnEnable() override;
    void OnDestroy() override;

  private:
    static inline std::vector<rt::Ref<GoldPlane>> instances;
};

}  // namespace vexa
