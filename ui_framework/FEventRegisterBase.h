#pragma once

#include <memory>
#include <vector>

#include "ui_framework/Handler.h"
#include "ui_framework/IRelease.h"

namespace vexa::uiframework {

/// The untyped handler chain under every event. The chain is copy-on-write: adding or
/// removing builds a new chain, and a broadcast walks the chain it read at its start, so
/// changes made by handlers take effect from the next broadcast. Main thread only.
class FEventRegisterBase {
  public:
    class HandlerRemover;

    FEventRegisterBase();
    virtual ~FEventRegisterBase();
    // Release tokens point back at their register: it keeps one identity for its lifetime.
    FEventRegisterBase(const FEventRegisterBase&) = delete;
    FEventRegisterBase& operator=(const FEventRegisterBase&) = delete;

  protected:
    using Chain = std::vector<std::shared_ptr<const HandlerBase>>;

    /// Appends the handler; the same handler may be in the chain more than once.
    void _AddEventHandler(std::shared_ptr<const HandlerBase> handler);
    /// Removes every handler equal to this one; an absent handler changes nothing.
    void _RemoveEventHandler(const HandlerBase& handler);
    /// Appends the handler and returns a token that removes it again.
    std::shared_ptr<IRelease> _Subscribe(std::shared_ptr<const HandlerBase> handler);

    /// Never null; replaced, never modified in place.
    std::shared_ptr<const Chain> _delegate;

  private:
    // What tokens hold of the register, so that a token outliving it does nothing.
    std::shared_ptr<FEventRegisterBase* const> self_;
};

/// The token returned by Subscribe: releasing removes every occurrence of its handler from its
/// register. Releasing twice, after the handler was removed by other means, or after the
/// register is gone changes nothing more.
class FEventRegisterBase::HandlerRemover : public IRelease {
  public:
    HandlerRemover(std::weak_ptr<FEventRegisterBase* const> source,
                   std::shared_ptr<const HandlerBase> value);
    void Release() override;

  private:
    std::weak_ptr<FEventRegisterBase* const> _soruce;
    std::shared_ptr<const HandlerBase> _value;
};

}  // namespace vexa::uiframework
