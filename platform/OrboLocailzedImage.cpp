/*
 * Loads both pictures from the template and, each time the object is enabled, shows the one for
 * the system language at that moment.
 */
#include "platform/OrboLocailzedImage.h"

#include "platform/PlatformInfo.h"
#include "runtime/core/Template.h"
#include "runtime/render/Sprite.h"
#include "runtime/ui/Image.h"

void OrboLocailzedImage::Deserialize(const rt::TemplateProps& props) {
    if (auto name = props.String("cnImg"); !name.empty()) cnImg = rt::Sprite::Load(name);
    if (auto name = props.String("enImg"); !name.empty()) enImg = rt::Sprite::Load(name);
}

void OrboLocailzedImage::OnCreate() {
    image_ = GetComponent<rt::Image>();
}

void OrboLocailzedImage::OnEnable() {
    // An object without an Image is left alone.
    if (!image_) return;
    bool chinese = VexaGames::Utils::PlatformInfo::SystemLanguageIsChinese();
    image_->SetSprite(chinese ? cnImg : enImg);
    image_->SizeToSprite();
}
