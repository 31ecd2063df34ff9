#pragma once

#include <string>

#include "runtime/core/Component.h"

namespace vexa {

/// Keeps a one-line label within its rect's width: whenever the label's text changes, the
/// font goes back to the template's size and, when the line is wider than the rect, shrinks
/// in proportion, no lower than "smallest" (template property; default half the size). The
/// gold counter holds seven digits in the place of four this way, and the money button a
/// large balance.
class LabelFit : public rt::Component {
  public:
    int smallest = 0;

    /// Fits the label to its current text now.
    void Fit();

    void Deserialize(const rt::TemplateProps& props) override;
    void OnCreate() override;
    void OnLateFrame() override;

  private:
    int largest_ = 0;
    std::string fitted_;
    float fittedWidth_ = -1;
};

}  // namespace vexa
