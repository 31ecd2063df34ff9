/*
 * Draws the simulated network's ads as scene objects cloned from templates: a full-screen ad with
 * a countdown, a timed splash, and boxes standing for banners and native ads. Opening one clones
 * its template, finds the component on the root and fills in its values; the frame callbacks then
 * count down in real time. Full-screen ads and splashes report back through callbacks given at
 * opening, while placeholders report nothing. A single shared reference to the current full-screen
 * ad keeps a second from opening over it.
 */
#include "desktop/AdSimulatorOverlay.h"

#include <algorithm>
#include <cmath>

#include "runtime/assets/Assets.h"
#include "runtime/core/Scene.h"
#include "runtime/core/TemplateFormat.h"
#include "runtime/log/Log.h"
#include "runtime/time/Time.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/UiRect.h"

namespace brimo {
namespace {

// Set by AdOverlay::Open and read by IsOpen; it may still refer to an ad that has closed, which is
// why closed_ is tested too.
rt::Ref<AdOverlay>& Current() {
    static rt::Ref<AdOverlay> current;
    return current;
}

// A copy of the template, kept across scenes, its root renamed so that scripts name it
// plainly ("AdOverlay/close").
rt::SceneObject* Make(const char* asset, const std::string& rootName) {
    rt::Scene* scene = rt::Scene::Current();
    auto tpl = rt::Assets::LoadTemplate(asset);
    if (!scene || !tpl) {
        rt::Log::Error(std::string("ad simulator: no template ") + asset);
        return nullptr;
    }
    rt::SceneObject* root = scene->Clone(*tpl);
    root->SetName(rootName);
    scene->KeepAcrossScenes(root);
    return root;
}

void Call(const std::function<void()>& f) {
    if (f) f();
}

}  // namespace

// ---- full-screen ad ----

AdOverlay* AdOverlay::Open(Request request) {
    if (IsOpen()) return nullptr;
    rt::SceneObject* root = Make("Desktop/AdOverlay", kName);
    AdOverlay* overlay = root ? root->GetComponent<AdOverlay>() : nullptr;
    if (!overlay) return nullptr;
    // The request arrives only after cloning, so the component's own setup cannot rely on it.
    overlay->request_ = std::move(request);
    overlay->remaining_ = overlay->request_.seconds;
    if (overlay->title_)
        overlay->title_->SetText(overlay->request_.rewarded
                                     ? "Rewarded video (simulated)\n激励视频（模拟）"
                                     : "Interstitial (simulated)\n插屏广告（模拟）");
    if (overlay->unit_) overlay->unit_->SetText("unit " + overlay->request_.unit);
    overlay->ShowCountdown();
    // Set last, so a failed Open leaves no ad registered as current.
    Current() = overlay;
    return overlay;
}

bool AdOverlay::IsOpen() {
    AdOverlay* o = Current().get();
    // An ad counts as gone from the moment it closes, even if its object still exists, so the next
    // one can open straight away.
    return o && !o->closed_;
}

void AdOverlay::Deserialize(const rt::TemplateProps& props) {
    title_ = props.Get<rt::Text>("title");
    unit_ = props.Get<rt::Text>("unit");
    countdown_ = props.Get<rt::Text>("countdown");
    close_ = props.Get<rt::Button>("closeButton");
    body_ = props.Get<rt::Button>("body");
}

void AdOverlay::OnCreate() {
    rt::Ref<AdOverlay> self(this);
    if (close_)
        close_->onClick.AddListener([self] {
            // The button works during the countdown too: closing early reports onClosed without
            // onCompleted, so a rewarded video then gives no reward.
            if (self) self->Close();
        });
    if (body_)
        body_->onClick.AddListener([self] {
            // Reads the request at the time of the tap, as Open fills it in later than this
            // listener may be added. Each tap reports a click.
            if (self) Call(self->request_.onClicked);
        });
}

void AdOverlay::ShowCountdown() {
    if (!countdown_) return;
    if (completed_) {
        countdown_->SetText(request_.rewarded ? "Reward earned\n奖励已获得"
                                              : "Ad finished\n播放完毕");
        return;
    }
    // Rounded up, so 4.2 seconds left reads 5 and 0.3 reads 1; the text does not drop to 0 while
    // time remains.
    const std::string n = std::to_string(static_cast<int>(std::ceil(remaining_)));
    countdown_->SetText(request_.rewarded ? "Reward in " + n + " s\n" + n + " 秒后获得奖励"
                                          : "Ends in " + n + " s\n" + n + " 秒后结束");
}

void AdOverlay::OnFrame() {
    // Once completed_ is set the countdown stays still, so onCompleted is called once; the ad
    // remains on screen until closed.
    if (completed_ || closed_) return;
    remaining_ -= rt::Time::realStep();
    if (remaining_ <= 0) {
        remaining_ = 0;
        completed_ = true;
        rt::Log::Info(std::string("ad simulator: ") +
                      (request_.rewarded ? "rewarded" : "interstitial") + " " + request_.unit +
                      " countdown over");
        Call(request_.onCompleted);
    }
    // Also runs in the frame that completes the ad, which replaces the number with the finished
    // text.
    ShowCountdown();
}

void AdOverlay::Close() {
    if (closed_) return;
    // Set before the callback and the destruction: an ad requested in response is not refused as a
    // second one, and OnDestroy does not report the closing again.
    closed_ = true;
    rt::Log::Info("ad simulator: " + request_.unit + " closed" +
                  (completed_ ? "" : " before the countdown ended"));
    Call(request_.onClosed);
    rt::Destroy(&object());
}

void AdOverlay::OnDestroy() {
    // Taken away some other way (the run ends): the ad still left the screen.
    if (!closed_) {
        closed_ = true;
        Call(request_.onClosed);
    }
}

// ---- splash ----

void AdSplash::Open(float seconds, std::function<void()> onClosed) {
    rt::SceneObject* root = Make("Desktop/AdSplash", kName);
    AdSplash* splash = root ? root->GetComponent<AdSplash>() : nullptr;
    if (!splash) return;
    // Replaces the duration read from the template, so the simulator's setting decides.
    splash->remaining_ = seconds;
    splash->onClosed_ = std::move(onClosed);
}

void AdSplash::Deserialize(const rt::TemplateProps& props) {
    remaining_ = props.Float("seconds", remaining_);
}

void AdSplash::OnFrame() {
    remaining_ -= rt::Time::realStep();
    // The closing is reported from OnDestroy, so a splash removed before its time reports it as
    // well.
    if (remaining_ <= 0) rt::Destroy(&object());
}

void AdSplash::OnDestroy() {
    // Moved out before the call, so the callback can run only once.
    auto closed = std::move(onClosed_);
    onClosed_ = nullptr;
    Call(closed);
}

// ---- placeholders ----

void AdPlaceholder::Show(const std::string& name, const std::string& label, float x, float y,
                         float width, float height) {
    rt::Scene* scene = rt::Scene::Current();
    if (!scene) return;
    rt::SceneObject* root = scene->FindRoot(name);
    // A box already being destroyed would vanish with the new content, so hiding and showing the
    // same name in quick succession makes a fresh one.
    if (!root || root->IsDestroyPending()) root = Make("Desktop/AdPlaceholder", name);
    AdPlaceholder* box = root ? root->GetComponent<AdPlaceholder>() : nullptr;
    if (!box || !box->box_) return;
    // Anchor and pivot both sit at the parent's top left, where y grows upwards; a box 1820 pixels
    // down is therefore placed at y = -1820.
    box->box_->SetAnchors({0, 1}, {0, 1});
    box->box_->SetPivot({0, 1});
    box->box_->SetPlace({x, -y});
    box->box_->SetSize({width, height});
    if (box->label_) {
        box->label_->SetText(label);
        // The font follows the height within limits: a box 100 high gets size 30, one 250 high
        // would get 75 and is held to 40, and one 20 high is raised to 12.
        box->label_->SetFontSize(static_cast<int>(std::clamp(height * 0.3f, 12.0f, 40.0f)));
    }
}

void AdPlaceholder::Hide(const std::string& name) {
    // Hiding a name that has no box does nothing.
    if (rt::Scene* scene = rt::Scene::Current())
        if (rt::SceneObject* root = scene->FindRoot(name)) scene->Destroy(root);
}

void AdPlaceholder::Deserialize(const rt::TemplateProps& props) {
    box_ = props.Get<rt::UiRect>("box");
    label_ = props.Get<rt::Text>("label");
}

namespace {

// These key names must match those read in AdOverlay::Deserialize; the same holds for the two
// tables below and their types.
constexpr rt::TemplateKey kAdOverlay[] = {
    {"title", rt::key::Node, "", "The Text of the ad's kind."},
    {"unit", rt::key::Node, "", "The Text of the ad unit."},
    {"countdown", rt::key::Node, "", "The Text of the seconds left."},
    {"closeButton", rt::key::Node, "", "The Button that closes the ad."},
    {"body", rt::key::Node, "", "The Button of the ad itself; a tap on it is a click."},
};

constexpr rt::TemplateKey kAdSplash[] = {
    {"seconds", rt::key::Number, "2", "How long the splash covers the screen."},
};

constexpr rt::TemplateKey kAdPlaceholder[] = {
    {"box", rt::key::Node, "", "The UiRect placed where the ad would be."},
    {"label", rt::key::Node, "", "The Text that names the ad."},
};

}  // namespace

// Must run before the first ad is shown, since the openers look up these component types on the
// cloned roots.
void RegisterAdOverlays() {
    rt::RegisterTemplateType<AdOverlay>(
        "AdOverlay", "A shown interstitial or rewarded video of the simulated ad network.",
        {kAdOverlay});
    rt::RegisterTemplateType<AdSplash>("AdSplash", "The simulated splash ad.", {kAdSplash});
    rt::RegisterTemplateType<AdPlaceholder>(
        "AdPlaceholder", "A drawn box where a banner or a native ad would be.", {kAdPlaceholder});
}

}  // namespace brimo
