#pragma once

#include <memory>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "runtime/core/Ref.h"
#include "ui_framework/ComponentSingleton.h"
#include "ui_framework/Handler.h"
#include "ui_framework/WindowBase.h"

namespace rt {
class Camera;
class Canvas;
class Transform;
}  // namespace rt

namespace vexa::uiframework {

/// Opens, finds and closes windows by class, at most one open window per class. Every open
/// request advances an open order; within one priority a window opened later draws above
/// one opened earlier, and a higher priority always draws above a lower one.
///
/// Lives on "GameUIManager" under the kept root "UIFramework"; every view is a child of
/// it, next to "UIRoot" (the clone of the "UIRoot" template, whose canvas's camera is the UI
/// camera) and "UIPoolRoot". Main thread only.
///
/// Window pointers returned here are owned by the manager: valid while the window is open,
/// and after closing until its view has been destroyed.
class GameUIManager : public ComponentSingleton<GameUIManager> {
  public:
    using ParamPtr = WindowBase::ParamPtr;
    using OpenHandler = Handler<WindowBase*>;
    using CloseHandler = Handler<>;

    /// The window of class T: the open one, or a new one. A new window has its view loaded
    /// (OnLoadSuccess and RefreshData have run), then is entered among the open windows,
    /// given the open order, and announced to the open handlers (last added first). An
    /// open window whose canvas was disabled gets it enabled. Every call advances the open
    /// order; reopening does not change an open window's place.
    template <class T>
    T* OpenUI() {
        static_assert(std::is_base_of_v<WindowBase, T>, "a window derives from WindowBase");
        if constexpr (std::is_default_constructible_v<T>)
            return Open<T>([] { return WindowBase::Create<T>(); });
        else
            return Open<T>([] { return WindowBase::Create<T>(ParamPtr{}); });
    }
    /// The same with an open parameter for a new window (T's constructor taking one); a
    /// null parameter opens as without one.
    template <class T>
    T* OpenUI(ParamPtr param) {
        static_assert(std::is_constructible_v<T, ParamPtr>,
                      "the window has no constructor taking an open parameter");
        if (!param) return OpenUI<T>();
        return Open<T>([&param] { return WindowBase::Create<T>(std::move(param)); });
    }

    /// The open window of class T, or null.
    template <class T>
    T* GetUI() const {
        return static_cast<T*>(Find(typeid(T)));
    }

    /// Closes the window of class T (its OnClose), then calls the close handlers (last added
    /// first). False, changing nothing, when none is open.
    template <class T>
    bool CloseUI() {
        WindowBase* window = Find(typeid(T));
        if (!window) return false;
        if constexpr (std::is_same_v<T, WindowBase>) return false;
        window->OnClose();
        NotifyClosed();
        return true;
    }

    /// How many open windows of other classes lie on a higher priority than the window of
    /// class T; 0 when T is not open.
    template <class T>
    int GetLayerThanTNum() const {
        return CountAbove(typeid(T));
    }

    /// The open windows in the order they were first opened.
    static std::vector<WindowBase*> OpenWindows();

    /// Closes every open window (their OnClose); no close handler is called.
    void CloseAllUI();
    /// RefreshData of every open window, in the order they were opened.
    void RefreshAllData();

    /// Called by a window whose view is ready: the view becomes a child of the manager with
    /// its local transform reset and "(Clone)" taken off its name.
    void AddUI(WindowBase* window);
    /// Called by a closing window: leaves the open windows (if listed) and is disposed.
    void RemoveUI(WindowBase* window);

    /// Open handlers run for newly opened windows; close handlers after CloseUI. Adding a
    /// handler equal to one in the list, or removing an absent one, changes nothing.
    void AddOpenAction(const OpenHandler& handler);
    void RemoveOpenAction(const OpenHandler& handler);
    void AddCloseAction(const CloseHandler& handler);
    void RemoveCloseAction(const CloseHandler& handler);

    /// The camera of UIRoot's canvas (null when it has none).
    rt::Camera* UiCamera() const;
    void SetUICamera(rt::Camera* camera);
    rt::Camera* GetUICamera() const { return UiCamera(); }
    /// Gives UIRoot's canvas the main camera when it has none.
    void RefreshCamera();
    /// The manager's own transform, under which every view lives.
    rt::Transform* GetUIRootTransform() const;

    rt::SceneObject* uiRoot() const { return uiRoot_.get(); }
    rt::SceneObject* poolRoot() const { return poolRoot_.get(); }
    void SetPoolRoot(rt::SceneObject* root) { poolRoot_ = root; }
    int UIOpenOrder() const { return mUIOpenOrder; }

    void OnLateFrame() override;
    void OnDestroy() override;

  protected:
    void Init() override;

  private:
    struct Entry {
        std::type_index type;
        std::shared_ptr<WindowBase> window;
    };

    template <class T, class Make>
    T* Open(Make&& make) {
        const std::type_index type(typeid(T));
        WindowBase* existing = Find(type);
        ++mUIOpenOrder;
        if (existing) {
            Reopened(*existing);
            return static_cast<T*>(existing);
        }
        std::shared_ptr<T> window = make();
        T* raw = window.get();
        Entered(type, std::move(window));
        return raw;
    }

    static WindowBase* Find(std::type_index type);
    int CountAbove(std::type_index type) const;
    void Entered(std::type_index type, std::shared_ptr<WindowBase> window);
    void Reopened(WindowBase& window);
    void NotifyClosed();
    rt::Canvas* UiCanvas() const;

    /// The open windows in the order they were opened, one per class.
    inline static std::vector<Entry> mTypeScreens;

    rt::Ref<rt::SceneObject> uiRoot_;
    rt::Ref<rt::SceneObject> poolRoot_;
    int mUIOpenOrder = 0;
    std::vector<OpenHandler> openActions;
    std::vector<CloseHandler> closeActions;
    /// Closed windows whose views are still about (close animation, end-of-frame
    /// destruction); released once the view is gone.
    std::vector<std::shared_ptr<WindowBase>> closedWindows_;
    int sceneLoadedListener_ = 0;
};

}  // namespace vexa::uiframework
