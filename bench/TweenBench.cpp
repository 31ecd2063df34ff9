#include <benchmark/benchmark.h>

#include <memory>

#include "runtime/app/Engine.h"
#include "runtime/render/RenderTweens.h"
#include "runtime/render/SpriteRenderer.h"
#include "runtime/tween/TweenEngine.h"
#include "runtime/tween/TweenShortcuts.h"
#include "runtime/tween/Tweens.h"

namespace {

// One frame pass of the tween engine with many transform tweens running (endless back-and-forth
// moves, so the set stays the same: the steady state).
void BM_TweenPassWithRunningMoves(benchmark::State& state) {
    rt::Engine engine(std::make_unique<rt::SimulatedClock>(1.0 / 60.0));
    auto& tweens = engine.AddSystem(std::make_unique<rt::TweenEngine>());
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        rt::SceneObject* o = engine.scene().CreateObject("T");
        rt::MoveXTo(o->transform(), 5, 1.0f + i % 7 * 0.1f)
            .Repeat(-1, rt::RepeatKind::BackAndForth);
    }
    tweens.OnFrame(1 / 60.0f, 1 / 60.0f);  // joins and starts them out of the measurement
    for (auto _ : state) tweens.OnFrame(1 / 60.0f, 1 / 60.0f);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_TweenPassWithRunningMoves)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

// The merge effect's shape: per piece a sequence of a move joined by a scale, a turn and a
// fade of its sprite, with different lengths, so one nested tween rests while the others
// run. Endless back-and-forth loops keep the set the same.
void BM_TweenPassWithPieceSequences(benchmark::State& state) {
    rt::Engine engine(std::make_unique<rt::SimulatedClock>(1.0 / 60.0));
    auto& tweens = engine.AddSystem(std::make_unique<rt::TweenEngine>());
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        rt::SceneObject* o = engine.scene().CreateObject("Piece");
        auto* sprite = o->AddComponent<rt::SpriteRenderer>();
        rt::Transform& t = o->transform();
        const float d = 0.1f * static_cast<float>(i % 5);
        rt::Tweens::Sequence()
            .Append(rt::MoveTo(t, {1, 2, 0}, d + 0.3f))
            .Join(rt::ScaleTo(t, 0.3f, d + 0.8f))
            .Join(rt::RotateTo(t, 200, d + 0.8f))
            .Join(rt::FadeTo(*sprite, 0.1f, d + 0.8f))
            .Repeat(-1, rt::RepeatKind::BackAndForth);
    }
    tweens.OnFrame(1 / 60.0f, 1 / 60.0f);
    for (auto _ : state) tweens.OnFrame(1 / 60.0f, 1 / 60.0f);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_TweenPassWithPieceSequences)->Arg(30)->Arg(600)->Unit(benchmark::kMicrosecond);

// The same with short tweens that finish all the time and are replaced from their
// OnDone: killing, compaction and creation in every pass.
void BM_TweenPassWithChurn(benchmark::State& state) {
    rt::Engine engine;
    auto& tweens = engine.AddSystem(std::make_unique<rt::TweenEngine>());
    const int count = static_cast<int>(state.range(0));
    std::vector<float> values(count);
    std::function<void(int)> launch = [&](int i) {
        rt::Tweens::To([&values, i] { return values[i]; }, [&values, i](float v) { values[i] = v; },
                       values[i] > 0.5f ? 0.0f : 1.0f, 0.1f + i % 10 * 0.02f)
            .OnDone([&launch, i] { launch(i); });
    };
    for (int i = 0; i < count; ++i) launch(i);
    for (auto _ : state) tweens.OnFrame(1 / 60.0f, 1 / 60.0f);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_TweenPassWithChurn)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace
