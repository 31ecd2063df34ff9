#pragma once

#include "runtime/core/Component.h"

/// Turns a decoration steadily about the view axis.
///
/// Template properties: "rotateSpeed" (degrees per second).
class AutoRotate : public rt::Component {
  public:
    void Deserialize(const rt::TemplateProps& props) override;
    void OnFrame() override;

    float rotateSpeed = 60;
    float rotateCount = 0;
};
