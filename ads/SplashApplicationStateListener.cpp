/*
 * Decides, each time the app returns to the foreground, whether to show a splash ad. onForeground
 * only queues HandleForeground, which compares the stored time with the clock and the configured
 * minutes. When it decides to show, ShowSplash stores the current time through TimeText, and
 * ParseTimeText reads that text back at the next return. The text carries its UTC offset, so a
 * change of time zone between the two doesn't shift the measured interval.
 */
#include "ads/SplashApplicationStateListener.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <stdexcept>

#include "ads/AdManager.h"
#include "config/GameConfigHelper.h"
#include "platform/GameUtils.h"
#include "platform/MainThreadDispatcher.h"
#include "runtime/log/Log.h"
#include "runtime/storage/Prefs.h"

namespace VexaGames::ad {

namespace {

void ShowSplash() {
    const std::int64_t now = Utils::GameUtils::CurrentTimeMillis();
    // Stored before the ad manager is asked, so the interval restarts even when there is no
    // manager to show a splash.
    rt::Prefs::Instance().SetString(SplashApplicationStateListener::TimeKey,
                                    SplashApplicationStateListener::TimeText(now));
    rt::Log::Info("SplashApplicationStateListener onForeground");
    if (AdManager* ads = AdManager::Instance()) ads->showSplash();
}

}  // namespace

void SplashApplicationStateListener::onForeground() {
    Thread::MainThreadDispatcher::Queue().Enqueue([] { HandleForeground(); });
}

void SplashApplicationStateListener::HandleForeground() {
    bool show = false;
    try {
        rt::Prefs& prefs = rt::Prefs::Instance();
        if (!prefs.HasKey(TimeKey)) {
            show = true;
        } else {
            const std::string text = prefs.GetString(TimeKey);
            const std::optional<std::int64_t> last = ParseTimeText(text);
            // The throw ends in the catch below, which shows the splash; ShowSplash then
            // overwrites the unreadable text with a valid one.
            if (!last) throw std::runtime_error("unreadable time \"" + text + "\"");
            // The configuration in force: the server copy once it came (also after a start on
            // the built-in copy, which the ad manager keeps), else the one the ads started on.
            const Config::IGameConfig* config = Config::GameConfigHelper::Instance().get();
            if (!config)
                if (const AdManager* ads = AdManager::Instance()) config = ads->GameConfig();
            if (!config) throw std::runtime_error("no game configuration loaded");
            // Fractions count: 90000 ms give 1.5 minutes, which is below a setting of 2 and shows
            // nothing.
            const double minutes =
                static_cast<double>(Utils::GameUtils::CurrentTimeMillis() - *last) / 60000.0;
            show = minutes >= config->getReenterAdTime();
        }
    } catch (const std::exception& e) {
        rt::Log::Error(std::string("onForeground Error ") + e.what());
        show = true;
    }
    if (show) ShowSplash();
}

std::string SplashApplicationStateListener::TimeText(std::int64_t unixMillis) {
    std::int64_t secs = unixMillis / 1000;
    int millis = static_cast<int>(unixMillis % 1000);
    // Division rounds toward zero, so times before 1970 need a borrow: -250 ms gives 0 s and -250,
    // which becomes -1 s and 750 ms.
    if (millis < 0) {
        millis += 1000;
        secs -= 1;
    }
    const std::time_t t = static_cast<std::time_t>(secs);
    std::tm local{};
    localtime_r(&t, &local);
    const long offset = local.tm_gmtoff;
    // The sign is printed separately, so hours and minutes come from the absolute value: -12600 s
    // gives 3 and 30, printed as "-03:30".
    const long absOffset = offset < 0 ? -offset : offset;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d%c%02ld:%02ld",
                  local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                  local.tm_min, local.tm_sec, millis, offset < 0 ? '-' : '+', absOffset / 3600,
                  absOffset % 3600 / 60);
    return buf;
}

std::optional<std::int64_t> SplashApplicationStateListener::ParseTimeText(const std::string& text) {
    int Y = 0, M = 0, D = 0, h = 0, m = 0, s = 0, ms = 0, oh = 0, om = 0, used = 0;
    char sign = 0;
    // %n isn't counted among the 10 conversions; it must equal the length, which rules out
    // trailing text. The length of 29 rules out short fields such as "2024-5-1", which %2d would
    // accept.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d.%3d%c%2d:%2d%n", &Y, &M, &D, &h, &m, &s,
                    &ms, &sign, &oh, &om, &used) != 10 ||
        used != static_cast<int>(text.size()) || text.size() != 29)
        return std::nullopt;
    // %2d also reads "-5", hence the tests for negatives. Month and day are left to date.ok()
    // below.
    if ((sign != '+' && sign != '-') || h > 23 || m > 59 || s > 60 || oh > 18 || om > 59 || h < 0 ||
        m < 0 || s < 0 || ms < 0 || oh < 0 || om < 0)
        return std::nullopt;
    using namespace std::chrono;
    const year_month_day date{year(Y), month(static_cast<unsigned>(M)),
                              day(static_cast<unsigned>(D))};
    if (!date.ok()) return std::nullopt;
    const std::int64_t offsetSeconds = (sign == '-' ? -1 : 1) * (oh * 3600 + om * 60);
    const std::int64_t localSeconds =
        duration_cast<seconds>(sys_days(date).time_since_epoch()).count() + h * 3600 + m * 60 + s;
    // Local time minus offset gives UTC: 09:30 at +02:00 is 34200 - 7200 = 27000 s, or 07:30.
    return (localSeconds - offsetSeconds) * 1000 + ms;
}

}  // namespace VexaGames::ad
