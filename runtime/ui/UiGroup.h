#pragma once

#include "runtime/core/Component.h"

namespace rt {

/// Fades and gates a whole sub-tree: alpha multiplies every graphic below, interactable false
/// disables every control below, takesHits false lets the pointer through them.
///
/// Template properties: "alpha" (1), "interactable" (true), "takesHits" (true),
/// "ignoreOuterGroups" (false).
class UiGroup : public Component {
  public:
    float alpha() const { return alpha_; }
    void SetAlpha(float a);
    bool interactable() const { return interactable_; }
    void SetInteractable(bool on) { interactable_ = on; }
    bool takesHits() const { return takesHits_; }
    /// Ray-casts read this and the next: changes move the scene's layout revision.
    void SetTakesHits(bool on);
    bool ignoreOuterGroups() const { return ignoreOuterGroups_; }
    void SetIgnoreOuterGroups(bool on);

    /// What the enabled groups at and above an object say, up to the first group that
    /// ignores its parents.
    struct State {
        float alpha = 1;
        bool interactable = true;
        bool takesHits = true;
    };
    static State Inherited(const SceneObject& object);

    void Deserialize(const TemplateProps& props) override;

  private:
    float alpha_ = 1;
    bool interactable_ = true;
    bool takesHits_ = true;
    bool ignoreOuterGroups_ = false;
};

}  // namespace rt
