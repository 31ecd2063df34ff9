#pragma once

#include "runtime/core/Component.h"

namespace vexa::uiframework {

/// On the root of the "UIRoot" template: gives its canvas the main camera when the canvas
/// has none, so the user interface and the board share one camera and anchors in
/// camera-mode views have the board's world positions.
class UIRoot : public rt::Component {
  public:
    void OnCreate() override;
};

}  // namespace vexa::uiframework
