/*
 * Supplies payout-service pictures, moves a strip of them, and sizes an image to cover its canvas.
 * Red1IconMove fetches the shared picture holder when it is created, fills its icons by device
 * language, and either scrolls from then on or stands still under its layout. Scrolling passes
 * pictures along from icon to icon as each one wraps. RedPacketImageAutoSize works apart from
 * these two and computes its size once, on start.
 */
#include "red_packet/Red1AbroadPayImg.h"

#include <algorithm>

#include "platform/LanguageLocalizationManager.h"
#include "runtime/assets/Assets.h"
#include "runtime/core/Scene.h"
#include "runtime/core/SceneObject.h"
#include "runtime/core/Template.h"
#include "runtime/log/Log.h"
#include "runtime/render/Sprite.h"
#include "runtime/time/Time.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/CanvasScaler.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RowLayout.h"
#include "runtime/ui/UiRect.h"

namespace vexa {

Red1AbroadPayImg* Red1AbroadPayImg::Instance() {
    if (instance) return instance.get();
    rt::Scene* scene = rt::Scene::Current();
    if (!scene) return nullptr;
    auto tpl = rt::Assets::LoadTemplate(kTemplatePath);
    if (!tpl) {
        rt::Log::Error("no payout icons template");
        return nullptr;
    }
    rt::SceneObject* root = scene->Clone(*tpl);
    scene->KeepAcrossScenes(root);
    // The result comes from the clone itself, while the shared reference is filled separately by
    // OnCreate.
    return root->GetComponentBelow<Red1AbroadPayImg>(true);
}

void Red1AbroadPayImg::Deserialize(const rt::TemplateProps& props) {
    Component::Deserialize(props);
    const std::pair<const char*, std::shared_ptr<rt::Sprite>*> fields[] = {
        {"PayPayIcon", &PayPayIcon},       {"GooglePlayIcon", &GooglePlayIcon},
        {"NubackIcon", &NubackIcon},       {"BancoIcon", &BancoIcon},
        {"MoMoIcon", &MoMoIcon},           {"ZaloIcon", &ZaloIcon},
        {"GCashIcon", &GCashIcon},         {"PayMayaIcon", &PayMayaIcon},
        {"OVOIcon", &OVOIcon},             {"DANAIcon", &DANAIcon},
        {"GojekIcon", &GojekIcon},         {"LinkAjaIcon", &LinkAjaIcon},
        {"TrueMoneyIcon", &TrueMoneyIcon}, {"KPlusIcon", &KPlusIcon},
        {"AirPay", &AirPay},
    };
    // A property that is absent or empty leaves its picture as it was.
    for (auto [key, field] : fields)
        if (std::string name = props.String(key); !name.empty()) *field = rt::Sprite::Load(name);
}

void Red1AbroadPayImg::OnCreate() {
    // The first holder stays registered; a later one does not displace it.
    if (!instance) instance = this;
}

void Red1AbroadPayImg::OnDestroy() {
    // Only the registered holder clears the reference, so the end of a second one leaves the first
    // reachable.
    if (instance.get() == this) instance.reset();
}

// The strip.

namespace {

// Walks depth first with the parent ahead of its children, so transforms[0] is the strip itself.
// Nodes without an image enter only the first list, so one index can mean different nodes in the
// two lists.
void Collect(rt::SceneObject& node, std::vector<rt::Transform*>& transforms,
             std::vector<rt::Image*>& images) {
    transforms.push_back(&node.transform());
    if (auto* image = node.GetComponent<rt::Image>()) images.push_back(image);
    for (rt::SceneObject* child : node.children()) Collect(*child, transforms, images);
}

// An index past the end is ignored, so a strip with fewer icons shows what fits.
void Show(std::vector<rt::Image*>& icons, std::size_t index,
          const std::shared_ptr<rt::Sprite>& sprite) {
    if (index < icons.size()) icons[index]->SetSprite(sprite);
}

}  // namespace

void Red1IconMove::Deserialize(const rt::TemplateProps& props) {
    Component::Deserialize(props);
    moveSpeed = props.Float("moveSpeed", moveSpeed);
}

// Each language with local services returns from the switch with isStartMove still true and the
// layout off. Reaching the end of the switch means a strip that stands still.
void Red1IconMove::OnCreate() {
    transformList.clear();
    iconList.clear();
    Collect(object(), transformList, iconList);
    if (auto* rect = GetComponent<rt::UiRect>()) maxMoveDistance = rect->rect().width;

    // The layout would hold the icons in place; it is for the strip that stands still.
    auto* layout = GetComponent<rt::RowLayout>();
    if (layout) layout->SetEnabled(false);
    Red1AbroadPayImg* icons = Red1AbroadPayImg::Instance();
    if (!icons) {
        isStartMove = false;
        return;
    }
    Show(iconList, 1, icons->PayPayIcon);
    Show(iconList, 2, icons->GooglePlayIcon);
    using Lang = NativeSystemLanguage;
    switch (LanguageLocalizationManager::GetNativeSystem()) {
        case Lang::PT:
            Show(iconList, 0, icons->NubackIcon);
            Show(iconList, 3, icons->BancoIcon);
            return;
        case Lang::ID:
            Show(iconList, 0, icons->OVOIcon);
            Show(iconList, 3, icons->DANAIcon);
            return;
        case Lang::TH:
            Show(iconList, 0, icons->TrueMoneyIcon);
            Show(iconList, 3, icons->KPlusIcon);
            return;
        case Lang::PH:
            Show(iconList, 0, icons->GCashIcon);
            Show(iconList, 3, icons->PayMayaIcon);
            return;
        case Lang::VN:
            Show(iconList, 0, icons->MoMoIcon);
            Show(iconList, 3, icons->ZaloIcon);
            return;
        default:
            break;
    }
    isStartMove = false;
    // Leaves icons 1 and 2, the general ones, visible; the layout is then switched on again to
    // place them.
    for (std::size_t i : {0u, 3u, 4u})
        if (i < iconList.size()) iconList[i]->object().SetActive(false);
    if (layout) layout->SetEnabled(true);
}

void Red1IconMove::OnFrame() {
    if (!isStartMove || iconList.empty()) return;
    const float step = moveSpeed * rt::Time::step();
    // Starts at 1, since entry 0 is the strip and moving it would carry all the icons along. At
    // moveSpeed 200 a step of 0.02 s moves each one by 4 units.
    for (std::size_t i = 1; i < transformList.size(); ++i) {
        rt::Transform& t = *transformList[i];
        rt::Vec3 p = t.localPosition();
        p.x += step;
        if (p.x > maxMoveDistance) {
            p.x = 0;
            auto* image = t.object().GetComponent<rt::Image>();
            // A node without an image gives null here, which Collect never stores, so it wraps
            // without a picture change.
            auto self = std::find(iconList.begin(), iconList.end(), image);
            if (self != iconList.end()) {
                // The first icon wraps to the last one of the list.
                const std::size_t at = static_cast<std::size_t>(self - iconList.begin());
                // With five icons, the one at index 3 takes over what index 2 shows now, and the
                // first takes it from index 4. The pictures thus keep their order while the nodes
                // are reused.
                const std::size_t before = i == 1 || at == 0 ? iconList.size() - 1 : at - 1;
                image->SetSprite(iconList[before]->sprite());
            }
        }
        t.SetLocalPosition(p);
    }
}

// Cover image.

void RedPacketImageAutoSize::OnCreate() {
    _image = GetComponent<rt::Image>();
    if (!_image) _image = object().AddComponent<rt::Image>();
}

void RedPacketImageAutoSize::OnStart() {
    _canvas = object().GetComponentAbove<rt::Canvas>();
    rt::CanvasScaler* scaler = nullptr;
    if (_canvas) {
        scaler = _canvas->GetComponent<rt::CanvasScaler>();
        // The nearest canvas may be nested and carry no scaler, so the root canvas is asked next.
        if (!scaler) scaler = _canvas->rootCanvas()->GetComponent<rt::CanvasScaler>();
    }
    // With a scaler that weighs height, the canvas size is read only at the end of the frame;
    // otherwise it is read at once.
    if (scaler && scaler->heightWeight() != 0)
        StartRoutine(RefreshAtEndOfFrame());
    else
        Refresh();
}

rt::Routine RedPacketImageAutoSize::RefreshAtEndOfFrame() {
    co_await rt::EndOfFrame{};
    Refresh();
}

void RedPacketImageAutoSize::Refresh() {
    if (!_image || !_image->sprite() || !_canvas) return;
    const rt::Rect canvasRect = _canvas->uiRect().rect();
    const rt::Rect picture = _image->sprite()->rect();
    const float cw = canvasRect.width, ch = canvasRect.height;
    const float pw = picture.width, ph = picture.height;
    // These three are divisors below; the canvas height is not, so it goes unchecked.
    if (cw <= 0 || pw <= 0 || ph <= 0) return;
    // The larger of the two ratios covers both sides. A 1000x1000 picture on a 1080x1920 canvas
    // has 1.78 > 1, so s is 1920 / 1000 = 1.92 and the image becomes 1920x1920, 840 wider than the
    // canvas.
    const float s = ch / cw > ph / pw ? ch / ph : cw / pw;
    _image->uiRect().SetSize({pw * s, ph * s});
}

}  // namespace vexa
