#pragma once

#include "ui_framework/Singleton.h"

namespace vexa {

/// A plain-object singleton with a set-up hook. Nothing in the base calls Init(): the owner of
/// the manager decides when it runs.
template <class T>
class Manager : public Singleton<T> {
  public:
    /// Hook for subclasses; does nothing here.
    virtual void Init() {}

  protected:
    Manager() = default;
};

}  // namespace vexa
