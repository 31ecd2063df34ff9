#pragma once

#include <span>

namespace VexaGames::Config {

/// One of the app's static starts: work that runs when the app loads, before the first scene.
struct StaticStart {
    const char* name;
    void (*run)();
};

/// The static starts of the tracking manager, the ThinkingData, maker's and Adjust trackers,
/// the error report, the reward-ad close handler and the native-ad sizer. Each finds or creates what it needs, so
/// any order gives the same start; the list's order is only the one the app happens to use.
std::span<const StaticStart> StaticStarts();

/// Runs every static start in the list's order.
void RunStaticStarts();

}  // namespace VexaGames::Config
