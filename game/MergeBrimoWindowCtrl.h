#pragma once

#include "runtime/core/Ref.h"
#include "runtime/tween/AnimationCurve.h"
#include "ui_framework/UICtrlBase.h"

/// Controller of the "MergeBrimoWindow" view. Template properties: those of UICtrlBase, plus
/// "brimoShowCurve" (flat keys: time, value, inTangent, outTangent, ...), "brimoEffect"
/// (the top-level ball picture), "particleEffect" (hidden until shown), "topTransform" and
/// "centerTransform" (target anchors; the centre one shares brimoEffect's parent).
class MergeBrimoWindowCtrl : public vexa::uiframework::UICtrlBase {
  public:
    rt::AnimationCurve brimoShowCurve;
    rt::Ref<rt::SceneObject> brimoEffect;
    rt::Ref<rt::SceneObject> particleEffect;
    rt::Ref<rt::SceneObject> topTransform;
    rt::Ref<rt::SceneObject> centerTransform;

    void Deserialize(const rt::TemplateProps& props) override;
};
