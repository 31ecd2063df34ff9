#pragma once

#include <cstdint>

#include "runtime/core/Component.h"

enum class AnimType : std::int32_t {
    None = 0,
    /// A slow breathing pulse.
    HuXi = 1,
};

/// Animates a decoration.
///
/// Template properties: "currAnimType" ("None" | "HuXi" or 0 | 1), "animValue", "animDuration".
class ImageAnim : public rt::Component {
  public:
    void Deserialize(const rt::TemplateProps& props) override;
    void OnStart() override;

    AnimType currAnimType = AnimType::None;
    float animValue = 1.1f;
    float animDuration = 1.2f;
};
