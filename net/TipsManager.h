#pragma once

#include <string>

#include "runtime/core/Component.h"
#include "runtime/core/Ref.h"

namespace rt {
class Image;
class Text;
}  // namespace rt

/// The one toast of the reward layer and the ad glue: a line of text on a dark background that
/// fades in, stays a second and fades out. A toast asked for while one is on screen is dropped.
/// Template properties: "tips" (the text), "tipsFather" (the background image, parent of the
/// text).
class TipsManager : public rt::Component {
  public:
    /// Asset of the toast, cloned by Instance() when none lives.
    static constexpr const char* kTemplatePath = "TipsManager";

    /// The live toast; when none lives, one is cloned from the template and kept across scenes.
    /// Null without a scene or template.
    static TipsManager* Instance();
    /// Instance()->ShowTips(tips), logged when there is no toast.
    static void Show(const std::string& tips);

    void ShowTips(const std::string& tips);
    bool IsPlaying() const { return _tipIsPlaying; }
    /// The text of the last toast shown.
    const std::string& LastTips() const { return lastTips_; }

    void Deserialize(const rt::TemplateProps& props) override;
    void OnCreate() override;
    void OnDestroy() override;

  private:
    static inline rt::Ref<TipsManager> instance;

    rt::Ref<rt::Text> _tips;
    rt::Ref<rt::Image> _tipsFather;
    bool _tipIsPlaying = false;
    std::string lastTips_;
};
