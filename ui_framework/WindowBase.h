#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>

#include "runtime/core/Ref.h"
#include "runtime/core/SceneObject.h"
#include "runtime/core/TypeName.h"
#include "ui_framework/EWindowAnim.h"
#include "ui_framework/UICtrlBase.h"
#include "ui_framework/UIOpenWindowParameterBase.h"

namespace rt {
class Template;
}

namespace vexa::uiframework {

/// A window: the plain object that loads a view (a clone of the template named after the
/// window), holds the open parameter and carries the window's logic. Its controller
/// (UICtrlBase) sits on the view root.
///
/// Construction is two-phase. The constructors only record which view to load; the view is
/// loaded by Create<T>, right after the object is whole, because a virtual call from a base
/// constructor would not reach the subclass's OnLoadSuccess. GameUIManager::OpenUI<T> uses
/// Create<T>, so everything of "view ready" (clone, layout, open animation, OnLoadSuccess,
/// RefreshData, AddUI) has run when the window is entered among the open windows and given
/// its open order: during OnLoadSuccess, GetUI of the window's own class still answers null
/// and the open order is still 0. A window constructed by hand, without Create, never loads.
///
/// Writing a window:
///
///     class ShopWindow : public WindowBase {
///       public:
///         using WindowBase::WindowBase;          // view "ShopWindow", looked up under "UI/"
///         void OnLoadSuccess() override {
///             WindowBase::OnLoadSuccess();       // the mask
///             mCtrl = GetCtrl<ShopWindowCtrl>(); // null, with an error logged, on mismatch
///             if (!mCtrl) return;
///             mCtrl->buy->onClick.AddListener([this] { Buy(); });
///             mCtrl->AutoRelease(Shop::Changed.Subscribe({this, &ShopWindow::Refresh}));
///         }
///       private:
///         ShopWindowCtrl* mCtrl = nullptr;   // lives as long as the view, as does the window
///     };
///     GameUIManager::GetInstance()->OpenUI<ShopWindow>();
///     GameUIManager::GetInstance()->CloseUI<ShopWindow>();
///
/// Lifetime: the manager owns its windows. A closed window lives on until its view has been
/// destroyed (after the close animation, if any), so button listeners and handlers that
/// capture the window stay valid as long as the view that calls them.
class WindowBase {
  public:
    using ParamPtr = std::shared_ptr<UIOpenWindowParameterBase>;

    /// Loads the view named after the window's class.
    WindowBase();
    /// Loads the view named after the window's class, with an open parameter.
    explicit WindowBase(ParamPtr param);
    /// Loads the view `UIName` (the class name when empty), with an open parameter.
    WindowBase(std::string_view UIName, ParamPtr param);
    virtual ~WindowBase();
    WindowBase(const WindowBase&) = delete;
    WindowBase& operator=(const WindowBase&) = delete;

    /// Constructs a T from `args` and loads its view: the window's complete construction.
    template <class T, class... Args>
    static std::shared_ptr<T> Create(Args&&... args) {
        static_assert(std::is_base_of_v<WindowBase, T>, "a window derives from WindowBase");
        auto window = std::make_shared<T>(std::forward<Args>(args)...);
        window->BeginLoad(rt::TypeShortName<T>());
        return window;
    }

    /// Stores the parameter and the view name and looks the view up (synchronously): with
    /// the view found, PanelLoadComplete runs before this returns.
    virtual void StartLoad(const std::string& UIName, ParamPtr param);
    /// Shows the window's data; called after OnLoadSuccess and by RefreshAllData. The base
    /// does nothing.
    virtual void RefreshData() {}
    /// The view is laid out; the base puts up the mask when the controller asks for one.
    /// Subclasses call the base first, then set themselves up.
    virtual void OnLoadSuccess();
    /// Closes the window: removes it from the open windows and disposes it.
    virtual void OnClose();
    /// Destroys the view, at once or after the close animation.
    virtual void Dispose();

    /// View ready: clones the template under the manager, finds the controller, lays the
    /// canvas out, starts the open animation, runs OnLoadSuccess and RefreshData, AddUI.
    void PanelLoadComplete(const std::shared_ptr<const rt::Template>& tpl);
    /// Puts the canvas on the UI camera and on the sorting layer of WindowPriority, at
    /// order mOpenOrder.
    void UpdateLayoutLevel();
    /// Stores the open order and makes it the canvas's order within its layer.
    void SetOpenOrder(int order);

    /// Makes `handler` the mask click handler, replacing any earlier one.
    void AddMaskClickAction(std::function<void()> handler);
    /// What a click on the mask does: the handler, when set.
    void OnClickMaskArea();

    EWindowAnim GetWindowOpenAnim() const;
    EWindowAnim GetWindowCloseAnim() const;

    /// The controller as the class the window expects; null, with an error naming both
    /// classes, when the view carries another one.
    template <class C>
    C* GetCtrl() const {
        static_assert(std::is_base_of_v<UICtrlBase, C>, "a controller derives from UICtrlBase");
        UICtrlBase* ctrl = mCtrlBase.get();
        if (auto* typed = dynamic_cast<C*>(ctrl)) return typed;
        LogCtrlMismatch(rt::TypeShortName<C>(), ctrl);
        return nullptr;
    }

    /// Null before the view is ready, without a view, and once the view is destroyed.
    UICtrlBase* CtrlBase() const { return mCtrlBase.get(); }
    rt::SceneObject* PanelRoot() const { return mPanelRoot.get(); }
    rt::SceneObject* AnimRoot() const { return mAnimRoot.get(); }
    const std::string& UIName() const { return mStrUIName; }
    int OpenOrder() const { return mOpenOrder; }
    /// The priority value copied from the controller at layout.
    int SortingLayer() const { return mSortingLayer; }
    const ParamPtr& OpenParam() const { return mOpenParam; }
    /// The window's class name without namespace ("ExampleWindow").
    std::string ClassName() const;

  protected:
    rt::Ref<rt::SceneObject> mPanelRoot;
    rt::Ref<rt::SceneObject> mAnimRoot;
    std::string mStrUIName;
    rt::Ref<UICtrlBase> mCtrlBase;
    int mOpenOrder = 0;
    int mSortingLayer = 0;
    ParamPtr mOpenParam;
    std::function<void()> ClickMaskAcion;

  private:
    void BeginLoad(const std::string& className);
    void LogCtrlMismatch(const std::string& expected, const UICtrlBase* actual) const;

    std::string requestedName_;
    ParamPtr requestedParam_;
    bool loadBegun_ = false;
};

/// The name of a class without namespace, from its runtime type (for log lines).
std::string ShortClassName(const std::type_info& type);

}  // namespace vexa::uiframework
