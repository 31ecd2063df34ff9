#pragma once

#include "runtime/core/Component.h"

namespace vexa::uiframework {

/// Base of the controller of a part of a window (see SubWindowBase).
class UISubCtrlBase : public rt::Component {};

}  // namespace vexa::uiframework
