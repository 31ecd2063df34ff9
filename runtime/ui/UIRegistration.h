#pragma once

#include "runtime/core/TemplateFormat.h"

namespace rt {

/// Makes the user-interface components available to templates under their type names, with
/// the keys each takes (docs/template-format.md). Safe to call more than once.
void RegisterUIComponents();

/// The template keys of Shadow, for mesh effects built on it.
TemplateKeys ShadowKeys();

}  // namespace rt
