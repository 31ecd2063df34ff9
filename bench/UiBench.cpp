// The user interface drawn and hit-tested headless: 40 labels (Chinese and Latin, rich
// text, outlines) over panels in a 540 × 960 software surface; a label whose text changes
// every frame (the score count-up); and the pointer ray-cast against a full window.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/BenchScenes.h"
#include "runtime/app/Engine.h"
#include "runtime/app/Screen.h"
#include "runtime/render/DrawList.h"
#include "runtime/render/SoftwareDisplay.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/CanvasScaler.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/MeshEffect.h"
#include "runtime/ui/PointerRouter.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/UiRect.h"

namespace {

// Measures the UI at three points: drawing finished labels, rebuilding one label's mesh, and
// hit-testing a point. Each benchmark builds its own engine and scene through MakeCanvas and
// MakeRect, then times only the repeated step. The drawing ones add a software display and draw
// one frame before the timing, while the other two have no display and set the screen size
// themselves.
const char* kTexts[] = {
    "<color=#FFD700><b>多少钱</b></color> How much? <size=60>大</size>",
    "红包余额 <color=#A05614><size=72>12.30</size></color> 元",
    "再赚0.50元即可以提现",
    "Score 12345",
    "网络连接失败!",
    "Withdraw to your account in 24 hours",
};

rt::Canvas* MakeCanvas(rt::Scene& scene) {
    rt::SceneObject* root = scene.CreateObject("Canvas");
    root->AddComponent<rt::UiRect>();
    auto* canvas = root->AddComponent<rt::Canvas>();
    root->AddComponent<rt::CanvasScaler>();
    return canvas;
}

rt::UiRect* MakeRect(rt::Scene& scene, rt::SceneObject& parent, rt::Vec2 pos, rt::Vec2 size) {
    auto* r = scene.CreateObject("Node", &parent)->AddComponent<rt::UiRect>();
    r->SetSize(size);
    r->SetPlace(pos);
    return r;
}

void Build40Labels(rt::Scene& scene) {
    rt::Canvas* canvas = MakeCanvas(scene);
    for (int i = 0; i < 40; ++i) {
        const rt::Vec2 pos{static_cast<float>((i % 2) * 500 - 250),
                           static_cast<float>(850 - (i / 2) * 90)};
        auto* panel =
            MakeRect(scene, canvas->object(), pos, {480, 80})->object().AddComponent<rt::Image>();
        panel->SetColor({0.1f, 0.1f, 0.2f, 0.6f});
        auto* label =
            MakeRect(scene, panel->object(), {0, 0}, {460, 80})->object().AddComponent<rt::Text>();
        label->SetText(kTexts[i % 6]);
        label->SetFontSize(30 + (i % 3) * 6);
        label->SetColor(rt::Color::White());
        label->SetAlignment(rt::Alignment::Center);
        if (i % 4 == 0) label->object().AddComponent<rt::Outline>();
    }
}

void BM_SoftwareFrame40Texts(benchmark::State& state) {
    rt::Engine engine{std::make_unique<rt::SimulatedClock>(1.0 / 60)};
    auto& display = engine.AddSystem(std::make_unique<rt::SoftwareDisplay>(540, 960));
    Build40Labels(engine.scene());
    rt::Renderer& renderer = *display.renderer();
    rt::DrawList::Main().DrawFrame(renderer);  // glyphs rasterised and uploaded once, untimed
    for (auto _ : state) rt::DrawList::Main().DrawFrame(renderer);
    state.SetItemsProcessed(state.iterations() * 40);
}
BENCHMARK(BM_SoftwareFrame40Texts)->Unit(benchmark::kMillisecond);

// A whole busy screen: the board's 300 sprites under 40 labels.
void BM_SoftwareFrame300Sprites40Texts(benchmark::State& state) {
    rt::Engine engine{std::make_unique<rt::SimulatedClock>(1.0 / 60)};
    auto& display = engine.AddSystem(std::make_unique<rt::SoftwareDisplay>(540, 960));
    bench::Build300Sprites(engine.scene());
    Build40Labels(engine.scene());
    rt::Renderer& renderer = *display.renderer();
    // This first frame keeps one-time work, such as preparing glyphs, out of the timing.
    rt::DrawList::Main().DrawFrame(renderer);
    for (auto _ : state) rt::DrawList::Main().DrawFrame(renderer);
}
BENCHMARK(BM_SoftwareFrame300Sprites40Texts)->Unit(benchmark::kMillisecond);

// Layout and mesh of a label whose text changes every frame, without drawing.
void BM_LabelRelayout(benchmark::State& state) {
    rt::Engine engine{std::make_unique<rt::SimulatedClock>(1.0 / 60)};
    rt::Screen::SetSize(540, 960);
    rt::Canvas* canvas = MakeCanvas(engine.scene());
    auto* label = MakeRect(engine.scene(), canvas->object(), {0, 0}, {600, 120})
                      ->object()
                      .AddComponent<rt::Text>();
    label->SetFontSize(72);
    int score = 0;
    for (auto _ : state) {
        // The remainder keeps the text to five digits at most, and it differs from the one before
        // in every iteration, so an unchanged text can't be skipped.
        label->SetText(std::to_string(++score % 100000));
        // Nothing draws the label here, so the mesh is read inside the loop to bring the work for
        // the new text into the timing.
        benchmark::DoNotOptimize(label->mesh().size());
    }
}
BENCHMARK(BM_LabelRelayout);

// The pointer against 200 controls in one canvas ("is the pointer over UI?").
void BM_Raycast200Graphics(benchmark::State& state) {
    rt::Engine engine{std::make_unique<rt::SimulatedClock>(1.0 / 60)};
    rt::Screen::SetSize(540, 960);
    rt::Canvas* canvas = MakeCanvas(engine.scene());
    for (int i = 0; i < 200; ++i)
        MakeRect(
            engine.scene(), canvas->object(),
            {static_cast<float>((i % 10) * 100 - 450), static_cast<float>((i / 10) * 90 - 900)},
            {90, 80})
            ->object()
            .AddComponent<rt::Image>();
    for (auto _ : state) benchmark::DoNotOptimize(rt::PointerRouter::Raycast({270, 480}).size());
}
BENCHMARK(BM_Raycast200Graphics);

}  // namespace
