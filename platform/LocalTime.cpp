/*
 * Turns Unix milliseconds into local date and time text; both public forms share one formatter and
 * differ only in their strftime pattern.
 */
#include "platform/LocalTime.h"

#include <ctime>

namespace VexaGames::Utils {

namespace {

std::string Format(std::int64_t unixMillis, const char* pattern) {
    // Whole seconds, rounded down also before 1970.
    const std::int64_t seconds = unixMillis >= 0 ? unixMillis / 1000 : (unixMillis - 999) / 1000;
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    // Both patterns give 19 characters for a four-digit year; strftime returns 0 when the text
    // does not fit, which makes the result empty.
    const std::size_t n = std::strftime(text, sizeof text, pattern, &local);
    return std::string(text, n);
}

}  // namespace

std::string LocalTime::DefaultText(std::int64_t unixMillis) {
    return Format(unixMillis, "%Y-%m-%d %H:%M:%S");
}

std::string LocalTime::SlashedText(std::int64_t unixMillis) {
    return Format(unixMillis, "%Y/%m/%d %H:%M:%S");
}

}  // namespace VexaGames::Utils
