#pragma once

#include <memory>
#include <vector>

#include "runtime/core/Component.h"
#include "ui_framework/IRelease.h"

namespace vexa::uiframework {

/// A component that ends the subscriptions whose tokens it was handed when its scene object
/// is destroyed: a window subscribes, passes the token to its controller's AutoRelease, and
/// the subscription ends with the view.
///
///     ctrl->AutoRelease(ExampleWindow::ExampleFEvent.Subscribe({this, &ExampleWindow::On}));
///
/// OnDestroy is the base's own; subclasses use OnDestroyed, which runs after the release.
class UIFEventAutoRelease : public rt::Component {
  public:
    /// Keeps the token until the component is destroyed.
    void AutoRelease(std::shared_ptr<IRelease> token);
    /// Releases every kept token in order; the list is kept (releasing again is harmless).
    void RemoveAllListener();

    void OnDestroy() final;

  protected:
    /// Runs at the end of OnDestroy, after every token was released.
    virtual void OnDestroyed() {}

    std::vector<std::shared_ptr<IRelease>> releaseIDList;
};

}  // namespace vexa::uiframework
