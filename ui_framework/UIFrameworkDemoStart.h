#pragma once

#include "runtime/core/Component.h"

namespace vexa::uiframework {

/// Put in a scene, opens ExampleWindow (without a parameter) before its first frame.
/// Adds "UI/" to the view search path first, as the game controller does, so the demo
/// works in a scene of its own.
class UIFrameworkDemoStart : public rt::Component {
  public:
    void OnStart() override;
};

}  // namespace vexa::uiframework
