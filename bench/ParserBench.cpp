// The parsers on hostile text: each must stay linear in the length of its input.
#include <benchmark/benchmark.h>

#include <string>

#include "config/EvalUtils.h"
#include "platform/LocalizationCsv.h"
#include "runtime/json/JsonText.h"
#include "runtime/ui/RichText.h"

namespace {

// Times the rich text, string table, JSON and expression parsers on long repetitive texts. Repeat
// appends whole pieces until the size is reached, so a text can end a few bytes over the request.
// The texts are built before the timed loop, which parses the same string in every iteration.
// Three of the benchmarks also report bytes per second, so for those with two sizes a falling rate
// shows worse than linear growth.
std::string Repeat(std::string_view piece, std::size_t bytes) {
    std::string out;
    while (out.size() < bytes) out += piece;
    return out;
}

// Shapes of unmatched markup: opens closed by another kind, '<' with no '>', a long tag body.
void BM_RichTextUnmatched(benchmark::State& state) {
    // For 70'000 the half is 35'000: 11'667 opening tags (35'001 bytes) meet 8'750 closing ones.
    const std::size_t half = static_cast<std::size_t>(state.range(0)) / 2;
    const std::string texts[] = {
        Repeat("<i>", half) + Repeat("</b>", half),
        Repeat("<", 2 * half),
        Repeat("<b", 2 * half) + ">",
    };
    const std::string& text = texts[state.range(1)];
    for (auto _ : state) benchmark::DoNotOptimize(rt::ParseRichText(text, 30));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_RichTextUnmatched)
    ->ArgsProduct({{70'000, 700'000}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);

void BM_StringTableLine(benchmark::State& state) {
    const std::string shapes[] = {
        "key" + Repeat(",", static_cast<std::size_t>(state.range(0))),
        "key,\"" + Repeat("a\"\"", static_cast<std::size_t>(state.range(0)) / 3),
    };
    const std::string& line = shapes[state.range(1)];
    for (auto _ : state) benchmark::DoNotOptimize(vexa::LocalizationCsv::SplitLine(line));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
}
BENCHMARK(BM_StringTableLine)
    ->ArgsProduct({{10'000, 100'000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The depth check's share of a parse: arg 0 checks only, arg 1 checks and parses.
void BM_JsonDepthCheck(benchmark::State& state) {
    // The bracket inside "x]" must not count as a closing one, and the final 0 keeps the array
    // valid after the last comma.
    const std::string text = "[" + Repeat(R"({"a": [1, "x]"]}, )", 1'000'000) + "0]";
    for (auto _ : state) {
        if (state.range(0) == 0)
            benchmark::DoNotOptimize(rt::json::DepthError(text));
        else
            benchmark::DoNotOptimize(rt::json::ParseText(text));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_JsonDepthCheck)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_EvalLongSum(benchmark::State& state) {
    // 100'000 bytes of a 7-byte piece make 14'286 additions before the comparison.
    const std::string expression =
        Repeat("'ab' + ", static_cast<std::size_t>(state.range(0))) + "'c' <> ''";
    for (auto _ : state)
        benchmark::DoNotOptimize(NewLogic::eval::EvalUtils::EvalExpression(expression, {}));
}
BENCHMARK(BM_EvalLongSum)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
