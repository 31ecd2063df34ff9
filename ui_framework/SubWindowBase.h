#pragma once

#include <memory>
#include <utility>

#include "runtime/core/Ref.h"
#include "ui_framework/UISubCtrlBase.h"

namespace vexa::uiframework {

/// The logic of a part of a window, paired with its controller on the part's view.
///
/// Init is virtual and the constructor is the base's, so a subclass's Init does not run from
/// it (C++ dispatches to the class under construction); create parts with Create, which
/// runs Init once the object is whole.
class SubWindowBase {
  public:
    explicit SubWindowBase(UISubCtrlBase* ctrl) : mCtrlBase(ctrl) {}
    virtual ~SubWindowBase() = default;
    SubWindowBase(const SubWindowBase&) = delete;
    SubWindowBase& operator=(const SubWindowBase&) = delete;

    /// Constructs a T with `args` (its controller first) and runs its Init.
    template <class T, class... Args>
    static std::unique_ptr<T> Create(Args&&... args) {
        auto part = std::make_unique<T>(std::forward<Args>(args)...);
        part->Init();
        return part;
    }

    /// Null once the controller's view has been destroyed.
    UISubCtrlBase* CtrlBase() const { return mCtrlBase.get(); }

    virtual void Init() {}
    virtual void Dispose() {}

  protected:
    rt::Ref<UISubCtrlBase> mCtrlBase;
};

}  // namespace vexa::uiframework
