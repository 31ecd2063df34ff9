#include "net/TipsManager.h"

#include "runtime/assets/Assets.h"
#include "runtime/core/Scene.h"
#include "runtime/core/Template.h"
#include "runtime/log/Log.h"
#include "runtime/tween/TweenShortcuts.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/UiRect.h"
#include "runtime/ui/Utf8.h"

namespace {

constexpr float kWidth = 900;
constexpr float kHeight = 100;
constexpr float kTallHeight = 200;
constexpr float kFade = 0.3f;
constexpr float kStay = 1.0f;
constexpr float kBackgroundAlpha = 0.8f;

}  // namespace

TipsManager* TipsManager::Instance() {
    if (instance) return instance.get();
    rt::Scene* scene = rt::Scene::Current();
    if (!scene) return nullptr;
    if (auto* live = scene->FindFirst<TipsManager>(true)) {
        instance = live;
        return live;
    }
    auto tpl = rt::Assets::LoadTemplate(kTemplatePath);
    if (!tpl) {
        rt::Log::Error(std::string("no toast template ") + kTemplatePath);
        return nullptr;
    }
    rt::SceneObject* root = scene->Clone(*tpl);
    // `instance` is not set here; the clone's own OnCreate registers it.
    return root->GetComponentBelow<TipsManager>(true);
}

void TipsManager::Show(const std::string& tips) {
    if (TipsManager* toast = Instance())
        toast->ShowTips(tips);
    else
        rt::Log::Warning("no toast for: " + tips);
}

void TipsManager::Deserialize(const rt::TemplateProps& props) {
    _tips = props.Get<rt::Text>("tips");
    _tipsFather = props.Get<rt::Image>("tipsFather");
}

void TipsManager::OnCreate() {
    // A second toast removes itself and leaves the first registered. The comparison with `this` is
    // needed because Instance() may have registered this very component before OnCreate ran.
    if (instance && instance.get() != this) {
        object().scene().Destroy(this);
        return;
    }
    instance = this;
    object().scene().KeepAcrossScenes(object().root());
    if (_tipsFather) _tipsFather->object().SetActive(false);
}

void TipsManager::OnDestroy() {
    // A duplicate being destroyed must not clear the reference to the toast that stays.
    if (instance.get() == this) instance.reset();
}

void TipsManager::ShowTips(const std::string& tips) {
    if (_tipIsPlaying) return;
    if (!_tips || !_tipsFather) {
        rt::Log::Warning("toast without its views: " + tips);
        return;
    }
    _tipIsPlaying = true;
    lastTips_ = tips;
    rt::Image& father = *_tipsFather;
    rt::Text& text = *_tips;
    father.SetAlpha(0);
    text.SetAlpha(0);
    text.SetText(tips);

    rt::UiRect& rect = father.uiRect();
    rect.SetSize({kWidth, kHeight});
    const float needed = static_cast<float>(rt::utf8::Length(tips)) * text.fontSize();
    if (needed > rect.size().x) rect.SetSize({kWidth, kTallHeight});

    father.object().SetActive(true);
    rt::FadeTo(father, kBackgroundAlpha, kFade);
    rt::FadeTo(text, 1, kFade);
    rt::Ref<TipsManager> self(this);
    rt::FadeTo(father, 0, kFade).SetDelay(kStay).OnDone([self] {
        if (!self) return;
        if (self->_tips) self->_tips->SetAlpha(0);
        if (self->_tipsFather) self->_tipsFather->object().SetActive(false);
        self->_tipIsPlaying = false;
    });
}
