#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/ApplicationStateListener.h"

namespace VexaGames::ad {

/// Shows a splash ad when the app comes back to the foreground, at most once per the game
/// configuration's "ReenterAdTime" minutes since the last re-entry splash. The Android side
/// calls onForeground on one of its threads; the decision, the stored time and the splash are
/// handed to the main thread together, where the configuration (the ad manager's) is read.
class SplashApplicationStateListener : public Android::ApplicationStateListener {
  public:
    /// Settings key (text) of the time of the last re-entry splash, in local time.
    static constexpr const char* TimeKey = "Reenter_Ad_Time";

    void onForeground() override;

    /// The decision itself, on the main thread: with no stored time, or with at least the
    /// configured minutes since it, the time is stored and the splash shown; a stored time
    /// that cannot be read, or no configuration yet, is logged and the splash shown.
    static void HandleForeground();

    /// Unix ms as local date and time with its UTC offset, "2024-05-01 09:30:00.250+02:00".
    static std::string TimeText(std::int64_t unixMillis);
    /// Unix ms of a TimeText; none for any other text.
    static std::optional<std::int64_t> ParseTimeText(const std::string& text);
};

}  // namespace VexaGames::ad
