/*
 * Maintains an event's handler list by swapping in a changed copy instead of editing it, so a
 * broadcast still walking the old list is not disturbed. Subscribing is an ordinary add plus a
 * token, and releasing the token is an ordinary removal, reached through a weak link to the
 * register.
 */
#include "ui_framework/FEventRegisterBase.h"

#include <algorithm>
#include <utility>

namespace vexa::uiframework {

// self_ owns just a pointer to this register, not the register; it dies with it, and that expires
// the weak links held by tokens.
FEventRegisterBase::FEventRegisterBase()
    : _delegate(std::make_shared<const Chain>()),
      self_(std::make_shared<FEventRegisterBase* const>(this)) {}

FEventRegisterBase::~FEventRegisterBase() = default;

void FEventRegisterBase::_AddEventHandler(std::shared_ptr<const HandlerBase> handler) {
    if (!handler) return;
    auto next = std::make_shared<Chain>();
    next->reserve(_delegate->size() + 1);
    next->insert(next->end(), _delegate->begin(), _delegate->end());
    next->push_back(std::move(handler));
    _delegate = std::move(next);
}

void FEventRegisterBase::_RemoveEventHandler(const HandlerBase& handler) {
    const Chain& current = *_delegate;
    if (std::none_of(current.begin(), current.end(), [&](const auto& h) { return *h == handler; }))
        return;
    auto next = std::make_shared<Chain>();
    next->reserve(current.size());
    // Keeps the order of the rest: removing A from [A, B, A] leaves [B].
    for (const auto& h : current)
        if (!(*h == handler)) next->push_back(h);
    _delegate = std::move(next);
}

std::shared_ptr<IRelease> FEventRegisterBase::_Subscribe(
    std::shared_ptr<const HandlerBase> handler) {
    _AddEventHandler(handler);
    return std::make_shared<HandlerRemover>(self_, std::move(handler));
}

FEventRegisterBase::HandlerRemover::HandlerRemover(std::weak_ptr<FEventRegisterBase* const> source,
                                                   std::shared_ptr<const HandlerBase> value)
    : _soruce(std::move(source)), _value(std::move(value)) {}

void FEventRegisterBase::HandlerRemover::Release() {
    // Subscribing a null handler adds nothing and yields a token with no value, which has nothing
    // to remove.
    if (!_value) return;
    if (auto source = _soruce.lock()) (*source)->_RemoveEventHandler(*_value);
}

}  // namespace vexa::uiframework
