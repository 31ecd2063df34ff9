#pragma once

namespace vexa::uiframework {

/// A release token: ends whatever it was handed out for (an event subscription). Releasing
/// more than once does nothing more.
class IRelease {
  public:
    virtual ~IRelease() = default;
    virtual void Release() = 0;
};

}  // namespace vexa::uiframework
