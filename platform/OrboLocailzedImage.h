#pragma once

#include <memory>

#include "runtime/core/Component.h"
#include "runtime/core/Ref.h"

namespace rt {
class Image;
class Sprite;
}  // namespace rt

/// Shows one of two pictures by the device's system language: `cnImg` on a Chinese device,
/// `enImg` elsewhere, at the picture's natural size.
///
/// Template properties: "cnImg", "enImg" (sprite names as rt::Sprite::Load takes them).
class OrboLocailzedImage : public rt::Component {
  public:
    std::shared_ptr<rt::Sprite> cnImg;
    std::shared_ptr<rt::Sprite> enImg;

    void Deserialize(const rt::TemplateProps& props) override;
    void OnCreate() override;
    void OnEnable() override;

  private:
    rt::Ref<rt::Image> image_;
};
