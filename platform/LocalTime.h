#pragma once

#include <chrono>
#include <string>

namespace VexaGames::Utils {

/// The device's local wall-clock time as text, for the reports that show a local moment.
class LocalTime {
  public:
    /// The platform's default text form of a local date and time: "2024-03-05 14:07:09".
    static std::string DefaultText(std::chrono::system_clock::time_point t);
    /// "yyyy/MM/dd HH:mm:ss" in local time: "2024/03/05 14:07:09".
    static std::string SlashedText(std::chrono::system_clock::time_point t);
};

}  // namespace VexaGames::Utils
