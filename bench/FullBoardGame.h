#pragma once
// The full-board game of the benchmarks: 400 drops of a fixed list through the play script's
// drop verb, each lost game restarted at once, every frame timed. BRIMO_BENCH_DROPS=N plays
// N drops instead (quick profiles); figures are always taken with the default.

#include <functional>
#include <optional>
#include <vector>

#include "desktop/Options.h"

namespace rt {
class Engine;
}

namespace bench {

struct FullBoardPlay {
    std::vector<double> frameMs;  ///< wall time of every frame
    std::vector<double> gameOverMs;  ///< wall time of each frame that opened the game-over window
    int drops = 0, merges = 0, games = 1, mostBalls = 0;
};

/// Runs after every frame, outside its timing.
using FrameHook = std::function<void(rt::Engine& engine, int frame)>;

/// Plays until two seconds after the last drop; with `draw` every frame is also drawn to a
/// 540 × 960 software surface. Seeded, so every call plays the same game.
FullBoardPlay PlayFullBoard(bool draw, const FrameHook& afterFrame = {});

/// How `brimo --headless` is started for a product benchmark: seeded, in English, offline
/// (every server asked on a closed port), in a fresh data directory named after `prefix`
/// (nothing when none can be made). The caller removes the directory.
std::optional<brimo::Options> OfflineProductOptions(bool draw, const char* prefix);

/// The same game in the product as `brimo --headless` puts it together: the game host with
/// the reward layer, ads, analytics and the configuration, offline (every server asked on a
/// closed port), in a fresh data directory. With `draw` every frame is drawn to the host's
/// 540 × 960 software surface.
FullBoardPlay PlayProductBoard(bool draw, const FrameHook& afterFrame = {});

}  // namespace bench
