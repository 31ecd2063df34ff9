#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace rt {

class Template;

/// How PrepareTemplate makes a template's pictures ahead.
struct TemplatePreparation {
    /// Screen pixels per canvas unit the template's texts are drawn at; 0: from the first
    /// CanvasScaler in the template on the current screen (1 without one).
    float canvasScale = 0;
    /// Characters every text may show besides its own (the digits of a score, say).
    std::string extraGlyphs;
    /// What a text node will show when something other than its "text" sets it (a label
    /// filled from a string table): given the node (its "components"), "" for nothing more.
    std::function<std::string(const nlohmann::ordered_json& node)> textOf;
};

/// Makes now what the first clone of a template would otherwise make in the frame it opens
/// in: the glyphs of every Text (its text, the extra glyphs and textOf's, in each rich-text
/// run's size and style at the canvas scale) in the shared glyph atlas, and every sprite a
/// component names under "sprite" (loaded into the sprite cache). Main thread only.
void PrepareTemplate(const Template& tpl, const TemplatePreparation& how = {});
/// The same as steps, one a text or sprite, to be run in order whenever suits (a few a
/// frame, say); each keeps what it reads alive.
std::vector<std::function<void()>> PrepareTemplateSteps(std::shared_ptr<const Template> tpl,
                                                        const TemplatePreparation& how = {});

}  // namespace rt
