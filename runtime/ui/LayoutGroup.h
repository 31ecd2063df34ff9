#pragma once

#include "runtime/core/Component.h"

namespace rt {

/// A component that places the rects of its object's children. Canvases call SetLayout on
/// every enabled group of an active object, parents before children, whenever they lay out.
class LayoutGroup : public Component {
  public:
    virtual void SetLayout() = 0;
    /// Whether settings changed since the last SetLayout without anything else telling the
    /// canvas (public fields written directly), so that its next layout must not be skipped.
    virtual bool SettingsChanged() const { return false; }
};

}  // namespace rt
