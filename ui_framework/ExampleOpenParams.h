#pragma once

#include "ui_framework/UIOpenWindowParameterBase.h"

namespace vexa::uiframework {

/// The open parameter of ExampleWindow (it carries nothing).
class ExampleOpenParams : public UIOpenWindowParameterBase {};

}  // namespace vexa::uiframework
