#include "platform/ColorGradient.h"

#include <nlohmann/json.hpp>

#include "runtime/core/Template.h"

namespace vexa {

rt::Color ColorGradient::Evaluate(float t) const {
    if (keys.empty()) return rt::Color::White();
    if (t <= keys.front().time) return keys.front().color;
    for (std::size_t i = 1; i < keys.size(); ++i) {
        const Key& a = keys[i - 1];
        const Key& b = keys[i];
        if (t <= b.time) {
            float span = b.time - a.time;
            float f = span > 0 ? (t - a.time) / span : 1;
            return {rt::Lerp(a.color.r, b.color.r, f), rt::Lerp(a.color.g, b.color.g, f),
                    rt::Lerp(a.color.b, b.color.b, f), rt::Lerp(a.color.a, b.color.a, f)};
        }
    }
    return keys.back().color;
}

ColorGradient ReadGradient(const rt::TemplateProps& props, const char* key) {
    ColorGradient gradient;
    const auto& raw = props.Raw(key);
    if (!raw.is_object() || !raw.contains("keys") || !raw["keys"].is_array()) return gradient;
    for (const auto& k : raw["keys"]) {
        if (!k.is_object()) continue;
        // Colours are read through a one-key template view so that every colour form of
        // templates ("#RRGGBB", [r, g, b, a]) works here too.
        rt::TemplateProps view(k, props.owner(), props.owner());
        gradient.keys.push_back({view.Float("time"), view.GetColor("color")});
    }
    return gradient;
}

}  // namespace vexa
