/*
 * Formats a time point as local date and time through one shared helper.
 */
#include "platform/LocalTime.h"

#include <ctime>

namespace VexaGames::Utils {

namespace {

std::string Format(std::chrono::system_clock::time_point t, const char* pattern) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(t);
    // localtime_r fills this caller-owned struct, so concurrent calls share no buffer.
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    const std::size_t n = std::strftime(text, sizeof text, pattern, &local);
    // strftime returns 0 when the text does not fit, which gives an empty string.
    return std::string(text, n);
}

}  // namespace

std::string LocalTime::DefaultText(std::chrono::system_clock::time_point t) {
    return Format(t, "%Y-%m-%d %H:%M:%S");
}

std::string LocalTime::SlashedText(std::chrono::system_clock::time_point t) {
    return Format(t, "%Y/%m/%d %H:%M:%S");
}

}  // namespace VexaGames::Utils
