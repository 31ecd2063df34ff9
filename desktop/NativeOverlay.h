#pragma once

#include <string>

#include "runtime/core/Component.h"
#include "runtime/core/Ref.h"

namespace rt {
class Button;
class Text;
}  // namespace rt

namespace brimo {

/// The desktop's stand-in for an Android toast: a line of text near the bottom of the screen
/// that goes away by itself. Shown by the game plug-in's native tips.
class NativeTip : public rt::Component {
  public:
    /// Shows `text` over everything for a couple of seconds; a newer tip replaces an older one.
    static void Show(const std::string& text);

    void Deserialize(const rt::TemplateProps& props) override;
    void OnStart() override;

  private:
    rt::Ref<rt::Text> label_;
    float seconds_ = 2;
};

/// The desktop's stand-in for the store's rate-the-app dialog: two buttons, both close it.
class RatePrompt : public rt::Component {
  public:
    static void Show();

    void Deserialize(const rt::TemplateProps& props) override;
    void OnStart() override;

  private:
    rt::Ref<rt::Button> rate_, later_;
};

/// Registers the two overlays' components and their drawing layer, which sorts above every
/// window layer; call after the window framework's layers exist.
void RegisterNativeOverlays();
/// The two components alone, without their layer.
void RegisterNativeOverlayTypes();

}  // namespace brimo
