#pragma once

#include "ui_framework/FEventRegister.h"

namespace vexa::uiframework {

/// A typed, synchronous event that anybody holding it may broadcast: `FEvent<>` carries no
/// arguments, `FEvent<BallBase*>` one, up to four. Handlers run on the broadcasting thread,
/// which is the main thread.
template <class... Args>
class FEvent : public FEventRegister<Args...> {
  public:
    /// Calls every handler, in order of addition, with these arguments; nothing when empty.
    void BroadCastEvent(const Args&... args) const { this->_BroadCastEvent(args...); }
};

}  // namespace vexa::uiframework
