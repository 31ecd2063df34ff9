// The settings store on a file, as the program uses it: the cost of a write, and the frame
// that opens the game-over window (the best score is written in it) in the full-board game.
// "store:0" keeps the settings in memory, "store:1" in a file in a fresh temporary folder.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/FullBoardGame.h"
#include "game/GameLoseWindow.h"
#include "runtime/log/Log.h"
#include "runtime/storage/Prefs.h"

namespace {

namespace fs = std::filesystem;

// A fresh folder under the temporary one, removed with the object.
class ScratchDir {
  public:
    ScratchDir() {
        std::string pattern = (fs::temp_directory_path() / "brimo-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

double Quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1))];
}

// What a game writes, four at a time as a game over does: the best score, the money, the
// gold, and the notification schedule (about 2 KB of text). Bursts come a fifth of a
// millisecond apart, far faster than play, in five rounds with a quiet second and a half
// between them (outside the timing), in which the store folds its log back into the file.
void BM_SettingsWrite(benchmark::State& state) {
    rt::Log::SetOutputEnabled(false);
    constexpr int kRounds = 5, kWritesPerRound = 4000;
    for (auto _ : state) {
        ScratchDir dir;
        rt::Prefs prefs = rt::Prefs::Open(dir.path() / "prefs.db");
        const std::string schedule(2000, 'n');
        std::vector<double> us;
        us.reserve(kRounds * kWritesPerRound);
        double largestLog = 0;
        for (int round = 0; round < kRounds; ++round) {
            for (int i = 0; i < kWritesPerRound; ++i) {
                if (i % 4 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
                const auto start = std::chrono::steady_clock::now();
                switch (i % 4) {
                    case 0:
                        prefs.SetInt("PlayerMaxScore", i);
                        break;
                    case 1:
                        prefs.SetFloat("100001_PlayerMoney", static_cast<float>(i) / 100);
                        break;
                    case 2:
                        prefs.SetLong("100001_PlayerGold", i);
                        break;
                    default:
                        prefs.SetString("DesktopNotifications", schedule + std::to_string(i));
                }
                us.push_back(std::chrono::duration<double, std::micro>(
                                 std::chrono::steady_clock::now() - start)
                                 .count());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            std::error_code ec;
            largestLog = std::max(
                largestLog, static_cast<double>(fs::file_size(dir.path() / "prefs.db-wal", ec)));
        }
        state.counters["median_us"] = Quantile(us, 0.5);
        state.counters["p99_us"] = Quantile(us, 0.99);
        state.counters["worst_us"] = Quantile(us, 1.0);
        state.counters["writes_over_1ms"] = static_cast<double>(
            std::count_if(us.begin(), us.end(), [](double u) { return u > 1000; }));
        state.counters["log_mb"] = largestLog / 1e6;
        state.counters["persistent"] = prefs.IsPersistent();
    }
    rt::Log::SetOutputEnabled(true);
}
BENCHMARK(BM_SettingsWrite)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3);

void BM_GameOverFrame(benchmark::State& state) {
    const bool file = state.range(0) != 0;
    rt::Log::SetOutputEnabled(false);
    for (auto _ : state) {
        ScratchDir dir;
        if (file)
            rt::Prefs::Init(dir.path() / "prefs.db");
        else
            rt::Prefs::Instance() = rt::Prefs();
        // Every game over then writes its score as a new best.
        const bench::FullBoardPlay play = bench::PlayFullBoard(false, [](rt::Engine&, int) {
            if (rt::Prefs::Instance().HasKey(GameLoseWindow::kPlayerMaxScoreKey))
                rt::Prefs::Instance().DeleteKey(GameLoseWindow::kPlayerMaxScoreKey);
        });
        state.counters["game_over_frame_ms"] =
            play.gameOverMs.empty()
                ? 0
                : *std::max_element(play.gameOverMs.begin(), play.gameOverMs.end());
        state.counters["median_frame_ms"] = Quantile(play.frameMs, 0.5);
        state.counters["worst_frame_ms"] = Quantile(play.frameMs, 1.0);
        state.counters["games_over"] = static_cast<double>(play.gameOverMs.size());
        state.counters["persistent"] = rt::Prefs::Instance().IsPersistent();
        rt::Prefs::Instance() = rt::Prefs();  // closed before its folder goes
    }
    rt::Log::SetOutputEnabled(true);
}
BENCHMARK(BM_GameOverFrame)
    ->ArgName("store")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->Repetitions(5);

}  // namespace
