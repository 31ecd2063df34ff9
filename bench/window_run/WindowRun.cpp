// A whole game played headless and drawn every frame, through the win window, the game-over
// window and the restart: prints one JSON line with the process's peak resident memory and
// the cost of every frame in which a window opened. A program of its own, so the peak is
// this run's alone. Run: build/default/bench/brimo_window_run [--lang cn|en] [--script FILE]
// [--frames-out FILE]; bench/README.md says what the fields mean.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "desktop/GameHost.h"
#include "runtime/app/EngineSystem.h"
#include "runtime/log/Log.h"

namespace {

using Clock = std::chrono::steady_clock;
using Json = nlohmann::ordered_json;

// Resident and peak resident memory of this process, in MB.
struct Memory {
    double rss = 0, peak = 0;
};
Memory ReadMemory() {
    Memory m;
    std::ifstream status("/proc/self/status");
    std::string key;
    long kb = 0;
    while (status >> key) {
        if (key == "VmRSS:" && status >> kb) m.rss = static_cast<double>(kb) / 1024.0;
        if (key == "VmHWM:" && status >> kb) m.peak = static_cast<double>(kb) / 1024.0;
    }
    return m;
}

// Times whole frames: from the end of one to the end of the next, so the host's work between
// frames counts too. Added last, it sees the frame's windows already opened.
class FrameTimer : public rt::EngineSystem {
  public:
    explicit FrameTimer(brimo::GameHost& host) : host_(host) {}

    struct Frame {
        double ms = 0;
        double rss = 0;
        std::vector<std::string> windows;
    };

    void OnEndFrame() override {
        const auto now = Clock::now();
        Frame f;
        f.ms = std::chrono::duration<double, std::milli>(now - last_).count();
        f.rss = ReadMemory().rss;
        const Json report = host_.Report();
        for (const auto& name : report["open_windows"]) f.windows.push_back(name);
        frames.push_back(std::move(f));
        last_ = Clock::now();  // the bookkeeping above is not the game's
    }

    std::vector<Frame> frames;

  private:
    brimo::GameHost& host_;
    Clock::time_point last_ = Clock::now();
};

double Round(double v) {
    return std::round(v * 10.0) / 10.0;
}

}  // namespace

int main(int argc, char** argv) {
    brimo::Options options;
    std::string framesOut;  // one line a frame: its milliseconds, resident MB, open windows
    options.headless = true;
    options.drawEveryFrame = true;
    options.script = BRIMO_WINDOW_RUN_DIR "/game_over_restart.json";
    // Closed ports: no server is needed, and one running on the machine changes nothing.
    options.configUrl = "http://127.0.0.1:1/config";
    options.serverUrl = "http://127.0.0.1:1/api/";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--lang") {
            options.lang = argv[i + 1];
        } else if (arg == "--script") {
            options.script = argv[i + 1];
        } else if (arg == "--frames-out") {
            framesOut = argv[i + 1];
        } else {
            std::fprintf(stderr, "usage: %s [--lang cn|en] [--script FILE] [--frames-out FILE]\n",
                         argv[0]);
            return 2;
        }
    }
    if (!std::getenv("BRIMO_ASSETS")) setenv("BRIMO_ASSETS", BRIMO_ASSETS_DIR, 0);
    char dirTemplate[] = "/tmp/brimo-window-run-XXXXXX";
    if (!mkdtemp(dirTemplate)) return 2;
    options.dataDir = dirTemplate;

    int code = 0;
    Json result;
    {
        brimo::GameHost host(options);
        std::string error;
        if (!host.Prepare(error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 2;
        }
        auto& timer = host.engine().AddSystem(std::make_unique<FrameTimer>(host));
        // The game's own prints would bury the result line.
        std::fflush(stdout);
        const int out = dup(1);
        const int sink = open("/dev/null", O_WRONLY);
        dup2(sink, 1);
        rt::Log::SetOutputEnabled(false);
        code = host.Run();
        rt::Log::SetOutputEnabled(true);
        std::cout.flush();
        std::fflush(stdout);
        dup2(out, 1);
        close(sink);
        close(out);

        const auto& frames = timer.frames;
        if (!framesOut.empty()) {
            std::ofstream out(framesOut);
            for (const auto& f : frames) {
                out << f.ms << ' ' << f.rss;
                for (const auto& w : f.windows) out << ' ' << w;
                out << '\n';
            }
        }
        Json openings = Json::array();
        double worst = 0, total = 0, worstOpening = -1e9;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            worst = std::max(worst, frames[i].ms);
            total += frames[i].ms;
            for (const std::string& name : frames[i].windows) {
                const bool wasOpen =
                    i > 0 && std::find(frames[i - 1].windows.begin(), frames[i - 1].windows.end(),
                                       name) != frames[i - 1].windows.end();
                if (wasOpen || i == 0) continue;
                // A window's texts may be laid out in the frame after the one it opened in.
                const double ms =
                    std::max(frames[i].ms, i + 1 < frames.size() ? frames[i + 1].ms : 0.0);
                // The frames that follow draw the window too: what the opening frames cost
                // beyond them is the opening's own.
                std::vector<double> after;
                for (std::size_t k = i + 2; k < std::min(frames.size(), i + 12); ++k)
                    after.push_back(frames[k].ms);
                std::sort(after.begin(), after.end());
                const double shown = after.empty() ? 0 : after[after.size() / 2];
                worstOpening = std::max(worstOpening, ms - shown);
                openings.push_back(
                    {{"window", name},
                     {"frame", i},
                     {"ms", Round(ms)},
                     {"shown_ms", Round(shown)},
                     {"own_ms", Round(std::max(0.0, ms - shown))},
                     {"rss_before_mb", Round(frames[i - 1].rss)},
                     {"rss_after_mb",
                      Round(i + 1 < frames.size() ? frames[i + 1].rss : frames[i].rss)}});
            }
        }
        const long slow = std::count_if(frames.begin(), frames.end(),
                                        [](const FrameTimer::Frame& f) { return f.ms > 16.0; });
        result = {{"script_exit", code},
                  {"frames", frames.size()},
                  {"peak_rss_mb", Round(ReadMemory().peak)},
                  {"mean_frame_ms", Round(frames.empty() ? 0 : total / frames.size())},
                  {"worst_frame_ms", Round(worst)},
                  {"frames_over_16ms", slow},
                  {"worst_opening_own_ms", Round(std::max(0.0, worstOpening))},
                  {"window_openings", openings},
                  {"report", host.Report()}};
    }
    std::filesystem::remove_all(options.dataDir);
    std::cout << result.dump() << std::endl;
    return code;
}
