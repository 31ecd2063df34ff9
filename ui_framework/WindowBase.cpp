/*
 * Takes a window from a view name to a live view and back. BeginLoad settles the name, StartLoad
 * requests the template, and PanelLoadComplete clones it, lays it out, runs the subclass hooks and
 * hands the window to the manager. Closing goes through the manager, and Dispose destroys the view
 * at once or after shrinking it. View, animated child and controller are held as Refs and tested
 * before use, since a view may lack a part or be gone already.
 */
#include "ui_framework/WindowBase.h"

#include <cxxabi.h>

#include <cstdlib>

#include "runtime/core/Scene.h"
#include "runtime/core/Template.h"
#include "runtime/log/Log.h"
#include "runtime/tween/TweenShortcuts.h"
#include "runtime/ui/Canvas.h"
#include "ui_framework/GameUIManager.h"
#include "ui_framework/MaskScreenManager.h"
#include "ui_framework/ResourcesMgr.h"

namespace vexa::uiframework {
namespace {

// The animated child grows and shrinks in the view plane; z stays 1 so the transform never
// becomes singular.
constexpr rt::Vec3 kShown{1, 1, 1};
constexpr rt::Vec3 kHidden{0, 0, 1};

}  // namespace

std::string ShortClassName(const std::type_info& type) {
    int status = 0;
    // The returned buffer is malloc'd and belongs to the caller. On failure it is null, which free
    // accepts, and the raw type name is used instead.
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string full = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    return rt::detail::LastSegment(rt::detail::DotQualified(full));
}

WindowBase::WindowBase() : WindowBase(std::string_view{}, nullptr) {}

WindowBase::WindowBase(ParamPtr param) : WindowBase(std::string_view{}, std::move(param)) {}

WindowBase::WindowBase(std::string_view UIName, ParamPtr param)
    : requestedName_(UIName), requestedParam_(std::move(param)) {}

WindowBase::~WindowBase() = default;

// The flag lets the load start once; the parameter is moved out here, so a second run would have
// none to pass on.
void WindowBase::BeginLoad(const std::string& className) {
    if (loadBegun_) return;
    loadBegun_ = true;
    const std::string name = requestedName_.empty() ? className : requestedName_;
    StartLoad(name, std::move(requestedParam_));
}

// typeid on a polymorphic object yields its most derived class, so a subclass is named here, not
// WindowBase.
std::string WindowBase::ClassName() const {
    return ShortClassName(typeid(*this));
}

// Name and parameter are stored before the lookup because the callback runs within it, and the
// hooks it calls may read them.
void WindowBase::StartLoad(const std::string& UIName, ParamPtr param) {
    mOpenParam = std::move(param);
    mStrUIName = UIName;
    ResourcesMgr* resources = ResourcesMgr::GetInstance();
    if (!resources) return;
    resources->LoadAsset<rt::Template>(
        UIName, [this](const std::shared_ptr<const rt::Template>& tpl) { PanelLoadComplete(tpl); });
}

void WindowBase::PanelLoadComplete(const std::shared_ptr<const rt::Template>& tpl) {
    GameUIManager* manager = GameUIManager::GetInstance();
    if (!tpl || !manager) return;
    rt::SceneObject* root = manager->object().scene().Clone(*tpl, &manager->object());
    mPanelRoot = root;
    // The animations scale this first child; a view without children opens and closes unanimated.
    mAnimRoot = root->children().empty() ? nullptr : root->children().front();
    mCtrlBase = root->GetComponent<UICtrlBase>();
    if (!mCtrlBase) {
        // Nothing of the window's set-up can run without its controller.
        rt::Log::Error(ClassName() + ": the view " + mStrUIName + " carries no UICtrlBase");
        // The window still reaches the manager, but without layout, animation or hooks.
        manager->AddUI(this);
        return;
    }
    // Layout precedes OnLoadSuccess, so the sorting layer is set by the time the mask is shown.
    UpdateLayoutLevel();
    if (GetWindowOpenAnim() == EWindowAnim::Scale && mAnimRoot) {
        rt::Transform& t = mAnimRoot->transform();
        t.SetLocalScale(kHidden);
        // This only starts the tween; the hooks below do not wait for it to finish.
        rt::ScaleTo(t, kShown, mCtrlBase->OpenAnimTime).Ease(rt::Ease::OutBack);
    }
    OnLoadSuccess();
    RefreshData();
    manager->AddUI(this);
}

void WindowBase::UpdateLayoutLevel() {
    UICtrlBase* ctrl = mCtrlBase.get();
    if (!ctrl || !ctrl->ctrlCanvas) return;
    rt::Canvas& canvas = *ctrl->ctrlCanvas;
    if (GameUIManager* manager = GameUIManager::GetInstance())
        if (rt::Camera* camera = manager->UiCamera()) canvas.SetCamera(camera);
    canvas.SetSnapToPixels(true);
    canvas.SetOwnOrder(true);
    canvas.SetLayerID(WindowPrioritySortingLayerID(ctrl->WindowPriority));
    mSortingLayer = static_cast<int>(ctrl->WindowPriority);
    // The order is 0 during the first load; a later layout puts the stored order back.
    canvas.SetOrder(mOpenOrder);
}

// Stored even without a canvas, so UpdateLayoutLevel can apply it later.
void WindowBase::SetOpenOrder(int order) {
    mOpenOrder = order;
    if (UICtrlBase* ctrl = mCtrlBase.get(); ctrl && ctrl->ctrlCanvas)
        ctrl->ctrlCanvas->SetOrder(order);
}

void WindowBase::OnLoadSuccess() {
    UICtrlBase* ctrl = mCtrlBase.get();
    if (ctrl && ctrl->m_UseMask)
        if (MaskScreenManager* mask = MaskScreenManager::GetInstance())
            mask->Show(this, ctrl->m_MaskAlpha);
}

void WindowBase::OnClose() {
    if (GameUIManager* manager = GameUIManager::GetInstance()) manager->RemoveUI(this);
}

void WindowBase::Dispose() {
    rt::SceneObject* panel = mPanelRoot.get();
    if (!panel) return;
    rt::SceneObject* anim = mAnimRoot.get();
    UICtrlBase* ctrl = mCtrlBase.get();
    if (GetWindowCloseAnim() != EWindowAnim::Scale || !anim || !ctrl) {
        panel->scene().Destroy(panel);
        return;
    }
    rt::Transform& t = anim->transform();
    // The shrink starts from full size even if the window closes while still opening: a child at
    // 0.4 jumps to 1 first.
    t.SetLocalScale(kShown);
    // The window may be gone by the time the animation ends; the view is held by its Ref.
    rt::ScaleTo(t, kHidden, ctrl->CloseAnimTime).Ease(rt::Ease::InBack).OnDone([view = mPanelRoot] {
        // The view may have been destroyed during the animation; the Ref is then null and nothing
        // is left to do.
        if (rt::SceneObject* v = view.get()) v->scene().Destroy(v);
    });
}

void WindowBase::AddMaskClickAction(std::function<void()> handler) {
    ClickMaskAcion = std::move(handler);
}

void WindowBase::OnClickMaskArea() {
    if (ClickMaskAcion) ClickMaskAcion();
}

EWindowAnim WindowBase::GetWindowOpenAnim() const {
    return mCtrlBase ? mCtrlBase->WindowOpenAnim : EWindowAnim::None;
}

// Without a controller this is None, which makes Dispose destroy the view at once.
EWindowAnim WindowBase::GetWindowCloseAnim() const {
    return mCtrlBase ? mCtrlBase->WindowCloseAnim : EWindowAnim::None;
}

// A null controller is tested first, because typeid on a dereferenced null pointer throws.
void WindowBase::LogCtrlMismatch(const std::string& expected, const UICtrlBase* actual) const {
    rt::Log::Error(ClassName() + " expects controller " + expected + " but the view " + mStrUIName +
                   " carries " + (actual ? ShortClassName(typeid(*actual)) : "none"));
}

}  // namespace vexa::uiframework
