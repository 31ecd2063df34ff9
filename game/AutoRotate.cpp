/*
 * Advances an angle by speed times frame step and applies it locally, taking off 360 past a full
 * turn.
 */
#include "game/AutoRotate.h"

#include "runtime/core/Template.h"
#include "runtime/time/Time.h"

void AutoRotate::Deserialize(const rt::TemplateProps& props) {
    rotateSpeed = props.Float("rotateSpeed", rotateSpeed);
}

void AutoRotate::OnFrame() {
    rotateCount += rotateSpeed * rt::Time::step();
    if (rotateCount > 360) rotateCount -= 360;
    transform().SetLocalRotation(rotateCount);
}
