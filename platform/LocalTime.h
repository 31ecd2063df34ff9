#pragma once

#include <cstdint>
#include <string>

namespace VexaGames::Utils {

/// A moment of the app's calendar (Unix milliseconds, GameUtils::CurrentTimeMillis) as local
/// date and time text, for the reports that show a local moment.
class LocalTime {
  public:
    /// The platform's default text form of a local date and time: "2024-03-05 14:07:09".
    static std::string DefaultText(std::int64_t unixMillis);
    /// "yyyy/MM/dd HH:mm:ss" in local time: "2024/03/05 14:07:09".
    static std::string SlashedText(std::int64_t unixMillis);
};

}  // namespace VexaGames::Utils
