#include "game/BallEffectBase.h"

#include "game/EffectManager.h"
#include "runtime/core/Template.h"
#include "runtime/render/ParticleSystem.h"
#include "runtime/tween/DOTween.h"

void BallEffectBase::Deserialize(const rt::TemplateProps& props) {
    level = props.Int("level", level);
    ballParticle = props.Get<rt::ParticleSystem>("ballParticle");
    thirdStepObj = props.Node("thirdStepObj");
}

void BallEffectBase::Awake() {
    if (ballParticle) liftTime = ballParticle->duration;
}

void BallEffectBase::ShowEffect() {
    if (rt::ParticleSystem* particle = ballParticle.get()) {
        particle->gameObject().SetActive(true);
        particle->Play();
    }
    if (thirdStepObj) thirdStepObj->SetActive(true);
    rt::Ref<BallEffectBase> self(this);
    rt::DOTween::DelayedCall(liftTime, [self] {
        if (EffectManager* effects = EffectManager::Instance(); effects && self)
            effects->RecycleBallEffectBase(self.get());
    }).SetTarget(this);
}

void BallEffectBase::HideEffect() {
    if (ballParticle) ballParticle->gameObject().SetActive(false);
    if (thirdStepObj) thirdStepObj->SetActive(false);
}
