#pragma once

#include <string>

#include "runtime/core/Component.h"

namespace vexa {

/// A view of the red-packet layer that differs between the domestic and the abroad variant:
/// the text of its label, or whether it is shown at all. Template properties: "domestic" (the
/// label's text in the domestic variant), "abroad" (its text abroad) or "abroadKey" (a key of
/// the localisation table, used abroad instead), "only" ("domestic" or "abroad": shown in that
/// variant alone). The manager applies the domestic variant on creation and switches it.
class RedPacketVariant : public rt::Component {
  public:
    std::string domestic;
    std::string abroad;
    std::string abroadKey;
    std::string only;

    void Apply(bool isAbroad);

    void Deserialize(const rt::TemplateProps& props) override;
};

/// Makes the red-packet layer's component types known to templates and its windows to the
/// window registry. Safe to call again.
void RegisterRedPacketComponents();

}  // namespace vexa
