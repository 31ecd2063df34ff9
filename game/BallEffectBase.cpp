/*
 * Shows a ball effect and hands it back to EffectManager once liftTime has passed. OnCreate takes
 * that time from the particle system's duration, so it has to run before ShowEffect; HideEffect
 * switches the shown objects off again.
 */
#include "game/BallEffectBase.h"

#include "game/EffectManager.h"
#include "runtime/core/Template.h"
#include "runtime/render/ParticleSystem.h"
#include "runtime/tween/Tweens.h"

void BallEffectBase::Deserialize(const rt::TemplateProps& props) {
    level = props.Int("level", level);
    ballParticle = props.Get<rt::ParticleSystem>("ballParticle");
    thirdStepObj = props.Node("thirdStepObj");
}

void BallEffectBase::OnCreate() {
    if (ballParticle) liftTime = ballParticle->duration;
}

void BallEffectBase::ShowEffect() {
    if (rt::ParticleSystem* particle = ballParticle.get()) {
        particle->object().SetActive(true);
        particle->Play();
    }
    if (thirdStepObj) thirdStepObj->SetActive(true);
    // The delayed call can outlive the effect, so it recycles only if both the manager and this
    // object still exist.
    rt::Ref<BallEffectBase> self(this);
    rt::Tweens::DelayedCall(liftTime, [self] {
        if (EffectManager* effects = EffectManager::Instance(); effects && self)
            effects->RecycleBallEffectBase(self.get());
    }).SetOwner(this);
}

void BallEffectBase::HideEffect() {
    if (ballParticle) ballParticle->object().SetActive(false);
    if (thirdStepObj) thirdStepObj->SetActive(false);
}
