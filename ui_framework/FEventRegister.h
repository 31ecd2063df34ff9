#pragma once

#include <memory>

#include "ui_framework/FEventRegisterBase.h"

namespace vexa::uiframework {

/// The listening side of an event whose handlers take Args (zero to four arguments): an owner
/// that lets others listen but not broadcast hands out this view of its FEvent.
///
///     GlobalSetting::ScoreChange.AddEventHandler({this, &MainWindow::OnScoreChange});
///     ctrl->AutoRelease(GlobalSetting::ScoreChange.Subscribe({this, &MainWindow::OnScore}));
template <class... Args>
class FEventRegister : public FEventRegisterBase {
    static_assert(sizeof...(Args) <= 4, "events carry at most four arguments");

  public:
    using HandlerType = Handler<Args...>;

    /// Appends the handler; added twice, it is called twice.
    void AddEventHandler(const HandlerType& handler) {
        _AddEventHandler(std::make_shared<const HandlerType>(handler));
    }
    /// Removes every occurrence of an equal handler.
    void RemoveEventHandler(const HandlerType& handler) { _RemoveEventHandler(handler); }
    /// Appends the handler and returns the token that removes it.
    std::shared_ptr<IRelease> Subscribe(const HandlerType& handler) {
        return _Subscribe(std::make_shared<const HandlerType>(handler));
    }

  protected:
    /// Calls the handlers of the chain as it is now, in order of addition; handlers of
    /// destroyed targets are skipped. A handler's exception ends the broadcast and reaches
    /// the caller.
    void _BroadCastEvent(const Args&... args) const {
        const std::shared_ptr<const Chain> chain = _delegate;
        for (const auto& h : *chain) {
            // Only this class adds to the chain, so every element is a HandlerType.
            const auto& handler = static_cast<const HandlerType&>(*h);
            if (handler.IsTargetAlive()) handler(args...);
        }
    }
};

}  // namespace vexa::uiframework
