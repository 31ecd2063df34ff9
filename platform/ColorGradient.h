#pragma once

#include <vector>

#include "runtime/core/Math.h"

namespace rt {
class TemplateProps;
}

namespace vexa {

/// A colour gradient: colours at times in [0, 1], blended linearly between neighbours and
/// held beyond the first and last key. White without keys.
struct ColorGradient {
    struct Key {
        float time = 0;
        rt::Color color;
    };
    std::vector<Key> keys;  ///< in increasing time

    rt::Color Evaluate(float t) const;
};

/// Reads a gradient stored in a template as {"keys": [{"time": t, "color": c}, ...]}; the
/// colours take every form templates allow.
ColorGradient ReadGradient(const rt::TemplateProps& props, const char* key);

}  // namespace vexa
