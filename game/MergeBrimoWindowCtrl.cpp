/*
 * Fills the curve and the node references from template properties once the base class has read
 * its own; an absent curve property leaves the curve as it was.
 */
#include "game/MergeBrimoWindowCtrl.h"

#include "runtime/core/Template.h"

void MergeBrimoWindowCtrl::Deserialize(const rt::TemplateProps& props) {
    UICtrlBase::Deserialize(props);
    if (props.Has("brimoShowCurve"))
        brimoShowCurve = rt::AnimationCurve::FromFlat(props.Floats("brimoShowCurve"));
    brimoEffect = props.Node("brimoEffect");
    particleEffect = props.Node("particleEffect");
    topTransform = props.Node("topTransform");
    centerTransform = props.Node("centerTransform");
}
