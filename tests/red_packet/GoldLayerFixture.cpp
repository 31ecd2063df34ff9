/*
 * Builds the world the gold and bubble tests run in, on top of the reward layer's fixture. SetUp
 * copies the needed assets into the test's own directory, ties the app's clock to simulated time
 * and replaces tracking and the cash window with recorders. Tests then script answers, log in,
 * clone counters or bubbles and advance frames until a chosen simulated moment. TearDown undoes
 * the process-wide hooks before the base fixture goes, since they would otherwise reach into a
 * finished test.
 */
#include "tests/red_packet/GoldLayerFixture.h"

#include <cmath>
#include <filesystem>

#include "ads/AdSeams.h"
#include "platform/GameUtils.h"
#include "platform/LanguageLocalizationManager.h"
#include "net/TipsManager.h"
#include "red_packet/GoldInfoWindow.h"
#include "red_packet/GoldListManager.h"
#include "runtime/app/Screen.h"
#include "runtime/assets/Assets.h"
#include "runtime/core/Scene.h"
#include "runtime/core/Template.h"
#include "runtime/time/Time.h"
#include "ui_framework/GameUIManager.h"
#include "ui_framework/WindowRegistry.h"

namespace brimo::test {

namespace fs = std::filesystem;

// The list is static because the registered window factory captures nothing and so has no fixture
// to write to. It outlives each test, which is why SetUp empties it.
std::vector<int>& GoldLayerFixture::CashWindowOpens() {
    static std::vector<int> opens;
    return opens;
}

void GoldLayerFixture::SetUp() {
    // The base runs first because the copies below go into its dir_.
    RewardLayerFixture::SetUp();
    const fs::path source = std::getenv("BRIMO_ASSETS");
    for (const char* file :
         {"RedPacket/GoldPlane.json", "RedPacket/BubblePlane.json", "RedPacketRedMoveManager.json",
          "Red1AbroadPayImg.json", "UI/GoldInfoWindow.json", "UI/GoldHelpWindow.json",
          "UI/ReceiveGoldWindow.json", "UIRoot.json", "UIAutoMask.json"}) {
        fs::create_directories((dir_ / "assets" / file).parent_path());
        fs::copy_file(source / file, dir_ / "assets" / file, fs::copy_options::overwrite_existing);
    }
    fs::copy(source / "RedPacket/Icons", dir_ / "assets/RedPacket/Icons",
             fs::copy_options::overwrite_existing | fs::copy_options::recursive);
    // Templates cached before the copy would hide the files just put in place, so the cache is
    // emptied before a test loads any.
    rt::Assets::ClearCache();
    rt::Screen::SetSize(1080, 1920);

    // The app's clock moves with the simulated one, from a fixed day.
    VexaGames::Utils::GameUtils::SetTimeSource(
        [] { return 1'700'000'000'000LL + std::llround(Now() * 1000); });
    // The hook captures this fixture, so it must be reset in TearDown before the object dies. A
    // call without parameters is recorded with an empty map.
    VexaGames::ad::AdSeams::trackEvent =
        [this](const std::string& event,
               const std::optional<VexaGames::ad::AdSeams::Parameters>& parameters) {
            tracked_.push_back({event, parameters.value_or(VexaGames::ad::AdSeams::Parameters{})});
        };
    CashWindowOpens().clear();
    vexa::uiframework::WindowRegistry::Register("GetCashWindow", [] {
        // The chosen withdrawal is read at the moment of opening. Returning null means no window
        // is built, so tests see only that it was asked for.
        CashWindowOpens().push_back(static_cast<int>(vexa::GoldInfoWindow::GoldInfoCashType));
        return static_cast<vexa::uiframework::WindowBase*>(nullptr);
    });
}

void GoldLayerFixture::TearDown() {
    // The open windows are static; none may outlive this engine.
    if (auto* windows = vexa::uiframework::GameUIManager::GetInstance()) windows->CloseAllUI();
    // Destruction is deferred, so one frame has to run while the engine still exists for the
    // closed windows to go.
    Frame();
    VexaGames::ad::AdSeams::Reset();
    VexaGames::Utils::GameUtils::SetTimeSource(nullptr);
    RewardLayerFixture::TearDown();
}

vexa::RedPacketConfig GoldLayerFixture::GoldConfig(float goldInterval, float bubbleInterval) const {
    vexa::RedPacketConfig config = Config();
    config.abroad_GoldInterval = goldInterval;
    config.abroad_BubbleInterval = bubbleInterval;
    return config;
}

vexa::RedEnvelopeManager* GoldLayerFixture::Login(const std::string& loginBody,
                                                  vexa::RedPacketConfig config, bool withCounter) {
    // The answer must be scripted before StartLayer, which begins the login. The counter is cloned
    // before it too, so that it is already alive when the login's balance arrives.
    Answer("login/v2", {200, loginBody});
    if (withCounter) MakeCounter();
    return StartLayer({}, config);
}

vexa::GoldPlane* GoldLayerFixture::MakeCounter() {
    auto tpl = rt::Assets::LoadTemplate(vexa::GoldPlane::kTemplatePath);
    if (!tpl) return nullptr;
    return engine_->scene().Clone(*tpl)->GetComponentBelow<vexa::GoldPlane>(true);
}

vexa::BubblePlane* GoldLayerFixture::MakeBubble() {
    auto tpl = rt::Assets::LoadTemplate(vexa::BubblePlane::kTemplatePath);
    if (!tpl) return nullptr;
    return engine_->scene().Clone(*tpl)->GetComponentBelow<vexa::BubblePlane>(true);
}

vexa::BubblePlane* GoldLayerFixture::MakeBubble(rt::Vec2 area, float radius) {
    // The component sits on the root and finds its button by the child's name, so the two
    // "clickBtn" strings must stay equal. Only the area and radius vary, which makes the borders
    // easy to work out by hand.
    const std::string json = R"({"name": "Bubble", "components": [{"type": "UiRect"},
        {"type": "BubblePlane", "clickBtn": "clickBtn", "moveBox": [)" +
                             std::to_string(area.x) + ", " + std::to_string(area.y) +
                             R"(], "bubbleRadius": )" + std::to_string(radius) + R"(}],
      "children": [{"name": "clickBtn", "components": [{"type": "UiRect"},
        {"type": "Image"}, {"type": "Button"}]}]})";
    auto tpl = rt::Template::Parse(json, "Bubble");
    if (!tpl) return nullptr;
    return engine_->scene().Clone(*tpl)->GetComponent<vexa::BubblePlane>();
}

double GoldLayerFixture::Now() {
    return rt::Time::state().realtime;
}

// The 1e-9 absorbs rounding in the summed frame times: fifty steps of 0.02 may add up to just
// under 1, and without the slack a 51st frame would run. A moment already past runs no frame at
// all.
void GoldLayerFixture::RunUntil(double seconds) {
    while (Now() + 1e-9 < seconds) Frame();
}

int GoldLayerFixture::CoinsInFlight() const {
    int n = 0;
    // Walks the whole scene with an explicit stack seeded from a copy of the roots. The visiting
    // order does not matter for a count.
    std::vector<rt::SceneObject*> pending(engine_->scene().roots().begin(),
                                          engine_->scene().roots().end());
    while (!pending.empty()) {
        rt::SceneObject* o = pending.back();
        pending.pop_back();
        // A landed coin stays in the tree until its deferred destruction is carried out, so those
        // already marked are left out.
        if (o->name() == "Gold" && !o->IsDestroyPending()) ++n;
        for (auto* c : o->children()) pending.push_back(c);
    }
    return n;
}

std::string GoldLayerFixture::Loc(const std::string& key) {
    return vexa::LanguageLocalizationManager::GetInstance()->GetString(key);
}

std::string GoldLayerFixture::Toast() {
    TipsManager* toast = TipsManager::Instance();
    // An empty result means either that no toast manager exists or that the last text was itself
    // empty.
    return toast ? toast->LastTips() : "";
}

}  // namespace brimo::test
