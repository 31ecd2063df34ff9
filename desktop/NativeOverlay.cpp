/*
 * Puts two template-based overlays on the desktop's screen: a tip that removes itself after a
 * delay and a prompt that goes away when one of its buttons is clicked. Both Show calls clone a
 * template through Open; Deserialize fills in the clone's references and OnStart arranges its
 * removal. The component types have to be registered before either Show, because the templates are
 * built from them.
 */
#include "desktop/NativeOverlay.h"

#include "runtime/assets/Assets.h"
#include "runtime/core/Scene.h"
#include "runtime/core/TemplateFormat.h"
#include "runtime/log/Log.h"
#include "runtime/render/SortingLayer.h"
#include "runtime/tween/Tweens.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Text.h"

namespace brimo {
namespace {

rt::SceneObject* Open(const char* asset) {
    rt::Scene* scene = rt::Scene::Current();
    auto tpl = rt::Assets::LoadTemplate(asset);
    if (!scene || !tpl) {
        rt::Log::Error(std::string("desktop overlay ") + asset + " not found");
        return nullptr;
    }
    // Clones are found by the template's name plus "(Clone)". The old one goes before the new one
    // is made, since both carry the same name and the lookup could otherwise hit the new clone.
    if (rt::SceneObject* old = scene->FindRoot(tpl->name() + "(Clone)")) scene->Destroy(old);
    rt::SceneObject* root = scene->Clone(*tpl);
    scene->KeepAcrossScenes(root);
    return root;
}

}  // namespace

void NativeTip::Show(const std::string& text) {
    rt::Log::Info("native tip: " + text);
    if (rt::SceneObject* root = Open("Desktop/NativeTip"))
        if (auto* tip = root->GetComponent<NativeTip>(); tip && tip->label_)
            tip->label_->SetText(text);
}

void NativeTip::Deserialize(const rt::TemplateProps& props) {
    label_ = props.Get<rt::Text>("label");
    seconds_ = props.Float("seconds", seconds_);
}

void NativeTip::OnStart() {
    // The delayed call can outlive the object, for instance when a newer tip has replaced this
    // one, so it holds a Ref and tests it before destroying.
    rt::Ref<rt::SceneObject> self(&object());
    rt::Tweens::DelayedCall(
        seconds_,
        [self] {
            if (self) rt::Destroy(self.get());
        },
        true);
}

void RatePrompt::Show() {
    rt::Log::Info("rate prompt shown");
    Open("Desktop/RatePrompt");
}

void RatePrompt::Deserialize(const rt::TemplateProps& props) {
    rate_ = props.Get<rt::Button>("rateButton");
    later_ = props.Get<rt::Button>("laterButton");
}

void RatePrompt::OnStart() {
    rt::Ref<rt::SceneObject> self(&object());
    // Copied into both listeners, which outlive OnStart; the two choices differ only in the word
    // that is logged.
    auto close = [self](const char* choice) {
        rt::Log::Info(std::string("rate prompt: ") + choice);
        if (self) rt::Destroy(self.get());
    };
    if (rate_) rate_->onClick.AddListener([close] { close("rate"); });
    if (later_) later_->onClick.AddListener([close] { close("later"); });
}

namespace {

// The key names must match the strings Deserialize reads, and the "2" repeats the initial value of
// seconds_.
constexpr rt::TemplateKey kNativeTip[] = {
    {"label", rt::key::Node, "", "The Text of the tip."},
    {"seconds", rt::key::Number, "2", "How long a tip stays."},
};

constexpr rt::TemplateKey kRatePrompt[] = {
    {"rateButton", rt::key::Node, "", "The Button that rates (and closes the prompt)."},
    {"laterButton", rt::key::Node, "", "The Button that closes the prompt."},
};

}  // namespace

void RegisterNativeOverlayTypes() {
    rt::RegisterTemplateType<NativeTip>("NativeTip", "The desktop's stand-in for an Android toast.",
                                        {kNativeTip});
    rt::RegisterTemplateType<RatePrompt>(
        "RatePrompt", "The desktop's stand-in for the store's rate-the-app dialog.", {kRatePrompt});
}

void RegisterNativeOverlays() {
    rt::SortingLayer::Add("DesktopOverlay");
    RegisterNativeOverlayTypes();
}

}  // namespace brimo
