#include "game/GameWindowPreparation.h"

#include <array>
#include <nlohmann/json.hpp>
#include <string>

#include "game/GameCtrl.h"
#include "game/GameLoseWindow.h"
#include "platform/LocalLanguageLocalizationManager.h"
#include "platform/TextCase.h"
#include "runtime/assets/Assets.h"
#include "runtime/core/Template.h"
#include "runtime/routine/Routine.h"
#include "runtime/ui/PrepareTemplate.h"

namespace {

using Json = nlohmann::ordered_json;

// The windows opened later, and the gold ball and its burst, which first appear in the frame
// the win window opens in.
constexpr std::array<const char*, 4> kLaterTemplates = {
    "UI/GameLoseWindow", "UI/MergeBrimoWindow", "Ball/11", "Effect/Ball/11"};
// Scores, the best score and the percentage of players beaten.
constexpr char kNumberGlyphs[] = "0123456789.,%";

std::string Field(const Json& c, const char* key) {
    auto it = c.find(key);
    return it != c.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// What a label will show: its LocalLocalizedText's text in either case it may take, and the
// game-over window's sentence of players beaten on its tips line.
std::string LabelText(const Json& node) {
    std::string out = Field(node, "name") == "Tips" ? GameLoseWindow::BeatPlayerText(0) : "";
    auto* texts = LocalLanguageLocalizationManager::GetInstance();
    auto components = node.find("components");
    if (!texts || components == node.end() || !components->is_array()) return out;
    for (const Json& c : *components) {
        if (!c.is_object() || Field(c, "type") != "LocalLocalizedText") continue;
        const std::string text = texts->GetString(Field(c, "textID"));
        out += text + VexaGames::Utils::ToUpper(text) + Field(c, "XXX");
    }
    return out;
}

// A frame makes the glyphs of one label, or one sprite, at most.
constexpr int kStepsPerFrame = 1;

rt::TemplatePreparation How() {
    rt::TemplatePreparation how;
    how.extraGlyphs = kNumberGlyphs;
    how.textOf = LabelText;
    return how;
}

rt::Routine PrepareLaterWindows() {
    co_await rt::EndOfFrame{};  // of the first frame, drawn by now
    int done = 0;
    for (const char* path : kLaterTemplates)
        for (auto& step : rt::PrepareTemplateSteps(rt::Assets::LoadTemplate(path), How())) {
            if (done++ % kStepsPerFrame == 0) co_await rt::NextFrame{};
            step();
        }
}

}  // namespace

void PrepareGameWindows(GameCtrl& host) {
    if (auto tpl = rt::Assets::LoadTemplate("UI/MainWindow")) rt::PrepareTemplate(*tpl, How());
    host.StartRoutine(PrepareLaterWindows());
}
