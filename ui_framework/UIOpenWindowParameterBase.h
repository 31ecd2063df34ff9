#pragma once

namespace vexa::uiframework {

/// Base of the data a window receives when it is opened; each window that needs some
/// defines its own subclass and reads it back from its open parameter.
class UIOpenWindowParameterBase {
  public:
    virtual ~UIOpenWindowParameterBase() = default;
};

}  // namespace vexa::uiframework
