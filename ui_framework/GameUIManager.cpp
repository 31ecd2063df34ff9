#include "ui_framework/GameUIManager.h"

#include <algorithm>
#include <string>

#include "runtime/assets/Assets.h"
#include "runtime/core/Scene.h"
#include "runtime/core/Template.h"
#include "runtime/log/Log.h"
#include "runtime/render/Camera.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/UiRect.h"
#include "ui_framework/SceneLoaded.h"

namespace vexa::uiframework {
namespace {

constexpr std::string_view kCloneSuffix = "(Clone)";

void StripCloneSuffix(rt::SceneObject& obj) {
    std::string name = obj.name();
    // Searches again from the start after each cut, so "Shop(Clone)(Clone)" ends up as "Shop".
    for (auto at = name.find(kCloneSuffix); at != std::string::npos; at = name.find(kCloneSuffix))
        name.erase(at, kCloneSuffix.size());
    obj.SetName(std::move(name));
}

}  // namespace

void GameUIManager::Init() {
    rt::Scene& scene = object().scene();
    RegisterWindowPriorityLayers();
    if (auto tpl = rt::Assets::LoadTemplate("UIRoot")) {
        rt::SceneObject* root = scene.Clone(*tpl, &object());
        StripCloneSuffix(*root);
        uiRoot_ = root;
    } else {
        // Set-up carries on without the root: views are parented to the manager itself, so windows
        // can still be added.
        rt::Log::Error("GameUIManager: the template UIRoot is missing; windows have no UI camera");
    }

    rt::SceneObject* pool = scene.CreateObject("UIPoolRoot", &object());
    pool->AddComponent<rt::UiRect>();
    pool->AddComponent<rt::Canvas>()->SetEnabled(false);
    poolRoot_ = pool;

    // The callback checks a Ref instead of using a bare this, since the listener list is outside
    // the manager's control.
    sceneLoadedListener_ = SceneLoaded::AddListener([self = rt::Ref<GameUIManager>(this)] {
        if (GameUIManager* m = self.get()) m->RefreshCamera();
    });
}

void GameUIManager::OnDestroy() {
    if (sceneLoadedListener_) SceneLoaded::RemoveListener(sceneLoadedListener_);
    // Zero stands for no listener, so a second call removes nothing.
    sceneLoadedListener_ = 0;
}

void GameUIManager::OnLateFrame() {
    // Freeing is left to this pass so that RemoveUI, which a window calls on itself, does not
    // destroy its own caller.
    std::erase_if(closedWindows_, [](const auto& w) { return w->PanelRoot() == nullptr; });
}

WindowBase* GameUIManager::Find(std::type_index type) {
    for (const Entry& e : mTypeScreens)
        if (e.type == type) return e.window.get();
    return nullptr;
}

void GameUIManager::Entered(std::type_index type, std::shared_ptr<WindowBase> window) {
    WindowBase* raw = window.get();
    // Listed before the handlers run, so a handler that asks for this class finds the window
    // instead of opening a second one.
    mTypeScreens.push_back({type, std::move(window)});
    raw->SetOpenOrder(mUIOpenOrder);
    // Handlers may add or remove handlers while running; the copy keeps this walk valid, and such
    // changes count from the next opening. With [A, B] the calls go B, then A.
    const std::vector<OpenHandler> handlers = openActions;
    for (auto it = handlers.rbegin(); it != handlers.rend(); ++it)
        if (it->IsTargetAlive()) (*it)(raw);
}

void GameUIManager::Reopened(WindowBase& window) {
    if (UICtrlBase* ctrl = window.CtrlBase(); ctrl && ctrl->ctrlCanvas)
        if (!ctrl->ctrlCanvas->enabled()) ctrl->ctrlCanvas->SetEnabled(true);
}

void GameUIManager::NotifyClosed() {
    // Copied for the same reason as in Entered: a close handler may change the list it is called
    // from.
    const std::vector<CloseHandler> handlers = closeActions;
    for (auto it = handlers.rbegin(); it != handlers.rend(); ++it)
        if (it->IsTargetAlive()) (*it)();
}

int GameUIManager::CountAbove(std::type_index type) const {
    const WindowBase* window = Find(type);
    if (!window) return 0;
    return static_cast<int>(
        std::count_if(mTypeScreens.begin(), mTypeScreens.end(), [&](const Entry& e) {
            // Strictly greater, so windows sharing a layer do not count: with layers 1, 2 and 2,
            // the window on 1 gets 2 and those on 2 get 0.
            return e.type != type && e.window->SortingLayer() > window->SortingLayer();
        }));
}

void GameUIManager::CloseAllUI() {
    // Closing can erase entries from mTypeScreens, so the classes are noted first and each is
    // looked up afresh; one that an earlier OnClose already took down is skipped.
    std::vector<std::type_index> types;
    for (const Entry& e : mTypeScreens) types.push_back(e.type);
    for (std::type_index type : types) {
        if (type == std::type_index(typeid(WindowBase))) continue;
        if (WindowBase* window = Find(type)) window->OnClose();
    }
}

void GameUIManager::RefreshAllData() {
    // A copy: a window may open or close others while it refreshes.
    const std::vector<Entry> open = mTypeScreens;
    for (const Entry& e : open) e.window->RefreshData();
}

void GameUIManager::AddUI(WindowBase* window) {
    rt::SceneObject* view = window ? window->PanelRoot() : nullptr;
    if (!view) return;
    view->SetParent(&object(), false);
    rt::Transform& t = view->transform();
    t.SetLocalPosition({0, 0, 0});
    t.SetLocalScale({1, 1, 1});
    t.SetLocalRotation(0);
    StripCloneSuffix(*view);
    // A root canvas places its own transform; put it back in front of its camera now rather
    // than at the next draw, so anchors read right away have their world positions.
    if (auto* canvas = view->GetComponent<rt::Canvas>()) canvas->UpdateLayout();
}

void GameUIManager::RemoveUI(WindowBase* window) {
    if (!window) return;
    // The dynamic class of the object, which equals the class it was opened under, even though the
    // pointer is to the base.
    const std::type_index type(typeid(*window));
    auto it = std::find_if(mTypeScreens.begin(), mTypeScreens.end(),
                           [&](const Entry& e) { return e.type == type; });
    if (it != mTypeScreens.end()) {
        // Kept until its view is gone: the view's buttons and the window's handlers call it.
        closedWindows_.push_back(std::move(it->window));
        // The move above left a null window in this entry, and the other loops dereference entries
        // unchecked, so it has to go before any further call.
        mTypeScreens.erase(it);
    }
    // Runs after unlisting, so code reached from Dispose no longer finds this window as open. A
    // window that was not listed is disposed too.
    window->Dispose();
}

void GameUIManager::AddOpenAction(const OpenHandler& handler) {
    // Equality is by target and operation key, so two closures given the same target and key count
    // as one even if their bodies differ.
    if (std::find(openActions.begin(), openActions.end(), handler) == openActions.end())
        openActions.push_back(handler);
}

void GameUIManager::RemoveOpenAction(const OpenHandler& handler) {
    if (auto it = std::find(openActions.begin(), openActions.end(), handler);
        it != openActions.end())
        openActions.erase(it);
}

void GameUIManager::AddCloseAction(const CloseHandler& handler) {
    if (std::find(closeActions.begin(), closeActions.end(), handler) == closeActions.end())
        closeActions.push_back(handler);
}

void GameUIManager::RemoveCloseAction(const CloseHandler& handler) {
    if (auto it = std::find(closeActions.begin(), closeActions.end(), handler);
        it != closeActions.end())
        closeActions.erase(it);
}

rt::Canvas* GameUIManager::UiCanvas() const {
    rt::SceneObject* root = uiRoot_.get();
    return root ? root->GetComponent<rt::Canvas>() : nullptr;
}

rt::Camera* GameUIManager::UiCamera() const {
    rt::Canvas* canvas = UiCanvas();
    return canvas ? canvas->camera() : nullptr;
}

void GameUIManager::SetUICamera(rt::Camera* camera) {
    if (rt::Canvas* canvas = UiCanvas()) canvas->SetCamera(camera);
}

void GameUIManager::RefreshCamera() {
    rt::Canvas* canvas = UiCanvas();
    if (canvas && !canvas->camera()) canvas->SetCamera(rt::Camera::main());
}

rt::Transform* GameUIManager::GetUIRootTransform() const {
    return &object().transform();
}

std::vector<WindowBase*> GameUIManager::OpenWindows() {
    // A snapshot of plain pointers: the caller may close windows while walking it, but the
    // pointers do not keep them alive.
    std::vector<WindowBase*> open;
    open.reserve(mTypeScreens.size());
    for (const Entry& e : mTypeScreens) open.push_back(e.window.get());
    return open;
}

}  // namespace vexa::uiframework
