/*
 * Walks a template's JSON tree to warm up the font glyphs and sprites its components will need.
 * One entry point does the work during the walk; the other turns each piece into a closure that
 * can run later. Both settle on a single scale first, because glyphs are prepared per pixel size.
 */
#include "runtime/ui/PrepareTemplate.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "runtime/core/Template.h"
#include "runtime/render/Sprite.h"
#include "runtime/ui/CanvasScaler.h"
#include "runtime/ui/Font.h"
#include "runtime/ui/RichText.h"

namespace rt {
namespace {

using Json = nlohmann::ordered_json;

// A missing key and a value of another type both give "", which callers treat as absent.
std::string StringOf(const Json& props, const char* key) {
    auto it = props.find(key);
    return it != props.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Depth first: a node's own components come before its children's, so "first" in TemplateScale
// means first in this order.
template <class Visit>
void ForEachComponent(const Json& node, Visit&& visit) {
    if (auto it = node.find("components"); it != node.end() && it->is_array())
        for (const Json& c : *it)
            if (c.is_object()) visit(node, c, StringOf(c, "type"));
    if (auto it = node.find("children"); it != node.end() && it->is_array())
        for (const Json& child : *it)
            if (child.is_object()) ForEachComponent(child, visit);
}

float TemplateScale(const Json& root) {
    float scale = 0;
    ForEachComponent(root, [&](const Json&, const Json& c, const std::string& type) {
        // Zero means "not found yet", so a scaler that yields 0 lets a later one decide.
        if (scale == 0 && type == "CanvasScaler") scale = CanvasScaler::ScaleFactorFor(c);
    });
    return scale > 0 ? scale : 1;
}

// The same faces Text's layout asks for: run size × scale, rounded, and the label's style.
void PrepareText(const Json& node, const Json& props, float scale, const TemplatePreparation& how) {
    auto size = props.find("fontSize");
    const int fontSize =
        size != props.end() && size->is_number() ? std::max(1, size->get<int>()) : 14;
    const std::string style = StringOf(props, "fontStyle");
    const bool bold = style == "Bold" || style == "BoldAndItalic";
    const bool italic = style == "Italic" || style == "BoldAndItalic";
    auto rich = props.find("richText");
    const bool richText = rich == props.end() || !rich->is_boolean() || rich->get<bool>();
    std::string shown = StringOf(props, "text");
    if (how.textOf) shown += how.textOf(node);
    auto face = [&](int runSize, bool runBold, bool runItalic) {
        // Size 15 at scale 1.5 is 22.5, which lround takes to 23; the floor of 1 keeps tiny scales
        // from asking for a zero-pixel face.
        const int px =
            std::max(1, static_cast<int>(std::lround(static_cast<float>(runSize) * scale)));
        // Runs start out non-italic because the parsers take only a base bold flag, so the label's
        // italic is added here.
        return Font::Get(px, runBold, runItalic || italic);
    };
    // Empty text yields no runs, so the base face gets the extra glyphs on its own.
    if (auto font = face(fontSize, bold, italic)) font->Prepare(how.extraGlyphs);
    for (const RichTextRun& run :
         richText ? ParseRichText(shown, fontSize, bold) : PlainTextRuns(shown, fontSize, bold))
        if (auto font = face(run.size, run.bold, run.italic))
            font->Prepare(run.text + how.extraGlyphs);
}

}  // namespace

void PrepareTemplate(const Template& tpl, const TemplatePreparation& how) {
    const float scale = how.canvasScale > 0 ? how.canvasScale : TemplateScale(tpl.root());
    ForEachComponent(tpl.root(), [&](const Json& node, const Json& c, const std::string& type) {
        if (type == "Text") PrepareText(node, c, scale, how);
        if (const std::string sprite = StringOf(c, "sprite"); !sprite.empty()) Sprite::Load(sprite);
    });
}

std::vector<std::function<void()>> PrepareTemplateSteps(std::shared_ptr<const Template> tpl,
                                                        const TemplatePreparation& how) {
    std::vector<std::function<void()>> steps;
    if (!tpl) return steps;
    const float scale = how.canvasScale > 0 ? how.canvasScale : TemplateScale(tpl->root());
    // Steps may outlive the caller's argument, so they share one copy of it.
    auto shared = std::make_shared<const TemplatePreparation>(how);
    ForEachComponent(tpl->root(), [&](const Json& node, const Json& c, const std::string& type) {
        // The raw node pointers point into the template's tree; the captured tpl keeps them valid.
        if (type == "Text")
            steps.push_back([tpl, shared, scale, node = &node, c = &c] {
                PrepareText(*node, *c, scale, *shared);
            });
        if (std::string sprite = StringOf(c, "sprite"); !sprite.empty())
            steps.push_back([sprite = std::move(sprite)] { Sprite::Load(sprite); });
    });
    return steps;
}

}  // namespace rt
