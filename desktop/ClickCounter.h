#pragma once

#include "runtime/core/Component.h"
#include "runtime/core/Ref.h"

namespace rt {
class Button;
class Text;
}  // namespace rt

namespace brimo {

/// Demo behaviour for the media test scene: counts the clicks on a button into a label, so a
/// run in a window shows that pointer input reaches the controls.
class ClickCounter : public rt::Component {
  public:
    void Deserialize(const rt::TemplateProps& props) override;
    void OnStart() override;
    int clicks() const { return clicks_; }

  private:
    rt::Ref<rt::Button> button_;
    rt::Ref<rt::Text> label_;
    int clicks_ = 0;
};

void RegisterDesktopComponents();

}  // namespace brimo
