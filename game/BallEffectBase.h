#pragma once

#include "runtime/core/Component.h"
#include "runtime/core/Ref.h"

namespace rt {
class ParticleSystem;
}

/// A ready-made particle effect of one level, pooled by the effect manager.
///
/// Template properties: "level", "ballParticle" (node with a ParticleSystem), "thirdStepObj"
/// (node shown with it).
class BallEffectBase : public rt::Component {
  public:
    int Level() const { return level; }

    /// Plays the effect; it goes back to the pool after liftTime seconds.
    void ShowEffect();
    void HideEffect();

    void Deserialize(const rt::TemplateProps& props) override;
    void OnCreate() override;

    rt::Ref<rt::ParticleSystem> ballParticle;
    rt::Ref<rt::SceneObject> thirdStepObj;
    int level = 1;
    float liftTime = 0;
};
