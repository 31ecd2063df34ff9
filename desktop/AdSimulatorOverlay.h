#pragma once

#include <functional>
#include <string>

#include "runtime/core/Component.h"
#include "runtime/core/Ref.h"

namespace rt {
class Button;
class Text;
class UiRect;
}  // namespace rt

namespace brimo {

/// A shown interstitial or rewarded video of the simulated network: a full-screen overlay
/// above every window with a countdown and a close button ("AdOverlay/close"). Tapping the
/// ad itself counts as a click. The countdown runs in the run's unscaled clock; its end is the
/// reward of a rewarded video. Closing, whenever it happens, takes the overlay away.
class AdOverlay : public rt::Component {
  public:
    static constexpr const char* kName = "AdOverlay";

    struct Request {
        bool rewarded = false;
        std::string unit;
        float seconds = 5;
        std::function<void()> onCompleted, onClicked, onClosed;
    };

    /// Null (nothing shown) while another overlay is on the screen or without a scene.
    static AdOverlay* Open(Request request);
    static bool IsOpen();
    /// Seconds left of the countdown.
    float remaining() const { return remaining_; }

    void Deserialize(const rt::TemplateProps& props) override;
    void OnCreate() override;
    void OnFrame() override;
    void OnDestroy() override;

  private:
    void ShowCountdown();
    void Close();

    rt::Ref<rt::Text> title_, unit_, countdown_;
    rt::Ref<rt::Button> close_, body_;
    Request request_;
    float remaining_ = 0;
    bool completed_ = false, closed_ = false;
};

/// The simulated splash: covers the screen for its seconds, then goes away by itself.
class AdSplash : public rt::Component {
  public:
    static constexpr const char* kName = "AdSplash";

    static void Open(float seconds, std::function<void()> onClosed);

    void Deserialize(const rt::TemplateProps& props) override;
    void OnFrame() override;
    void OnDestroy() override;

  private:
    float remaining_ = 2;
    std::function<void()> onClosed_;
};

/// A drawn box where a banner or a native ad would be, at pixel places from the top left.
class AdPlaceholder : public rt::Component {
  public:
    static void Show(const std::string& name, const std::string& label, float x, float y,
                     float width, float height);
    static void Hide(const std::string& name);

    void Deserialize(const rt::TemplateProps& props) override;

  private:
    rt::Ref<rt::UiRect> box_;
    rt::Ref<rt::Text> label_;
};

/// Registers the three components; call after the desktop overlay layer exists.
void RegisterAdOverlays();

}  // namespace brimo
