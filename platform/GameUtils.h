#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace VexaGames::Utils {

/// Text encodings MD5Encrypt can hash a text in (the text itself is always UTF-8).
enum class TextEncoding { UTF8, ASCII, Unicode, BigEndianUnicode, UTF32 };

/// A calendar time: milliseconds on the UTC time line.
using DateTime = std::chrono::sys_time<std::chrono::milliseconds>;

/// Device and account identifiers, Unix-millisecond time on UTC days, hashing and the request
/// signature, small JSON helpers, weighted choice and logging switches.
class GameUtils {
  public:
    static constexpr const char* CommonUtils_UDID = "__CommonUtils_UDID___";
    static constexpr const char* CommonUtils_OpenRewardAdTimes = "OpenRewardAdTimes";
    static constexpr const char* CommonUtils_TRACKIO = "TrackIOInit";
    static constexpr const char* CommonUtils_APPACTIVE = "APP_Active";
    static constexpr const char* CommonUtils_PlayerID = "PlayerId";
    static constexpr const char* CommonUtils_UserType = "Red_User_Type";
    static constexpr const char* CommonUtils_SubUserType = "Red_Sub_User_Type";
    static constexpr const char* kAccountKey = "vexa_account";
    static constexpr const char* kUserLabelKey = "userLabel";

    static constexpr std::int64_t DAY_IN_MILLIS = 86400000;
    static constexpr std::int64_t HOUR_IN_MILLIS = 3600000;
    static constexpr std::int64_t MINUTE_IN_MILLIS = 60000;
    static constexpr DateTime Jan1st1970{};

    using StringPairs = std::vector<std::pair<std::string, std::string>>;

    // Identifiers.
    /// The app's own device id, made once per installation: a GUID, "-", the Unix ms.
    static std::string GetUDID();
    /// The tracking account: the Android ID, else a stored random 32-character id. A bridge
    /// failure reading the Android ID passes to the caller.
    static std::string GetAccount();
    /// The stored user label; "" when absent.
    static std::string GetUserLabel();

    // Time (UTC days throughout, never the device's zone).
    static std::int64_t CurrentTimeMillis();
    /// n + 1, held at the largest int: a stored counter saturates, it never wraps to a
    /// negative number.
    static constexpr int CountUp(int n) { return n < std::numeric_limits<int>::max() ? n + 1 : n; }
    static DateTime ConvertTimeMillis(std::int64_t ms);
    static bool isSameDay(std::int64_t ms);
    /// Unix ms of 00:00 UTC of the day of `ms` (of today when `ms` is 0).
    static std::int64_t getTodayZeroTime(std::int64_t ms);
    /// Whole days between the calendar dates, now minus old.
    static int GetTimeIntervalDays(DateTime old, DateTime now);
    /// "yyyy/MM/dd HH:mm:ss".
    static std::string TimeFormat(DateTime time);
    /// "HH:mm:ss" of a duration in ms; hours are not capped.
    static std::string formatLeftTime(std::int64_t leftTime);
    /// Runs the action and logs how long it took.
    static void RecordTime(const std::function<void()>& action, const std::string& name);
    /// Replaces the calendar behind CurrentTimeMillis (rt::Calendar::SetSource; the host and
    /// tests); null restores the system clock.
    static void SetTimeSource(std::function<std::int64_t()> nowMillis);

    // Hashing and signature.
    /// Lower-case hex MD5 of the UTF-8 bytes; none for "".
    static std::optional<std::string> MD5Encrypt(std::string_view input);
    static std::optional<std::string> MD5Encrypt(std::string_view input, TextEncoding encoding);
    /// With length 16 the middle 16 characters (from index 8); otherwise the whole digest.
    static std::optional<std::string> MD5Encrypt(std::string_view input, int length);
    /// MD5 of userID, content, the time and the build's signing key, run together.
    static std::string GetNetSign(std::int64_t userID, std::string_view content,
                                  std::int64_t currentTimeMillis);

    // JSON and text.
    /// A flat object of the map's entries in its order, `"key": "value"` joined by ",";
    /// keys and values go in unescaped, exactly as given.
    template <class Map>
    static std::string DictionaryToJson(const Map& map);
    /// The top-level members of a JSON object in document order, each value in its text form
    /// (strings without quotes). Throws std::invalid_argument for malformed JSON, a document
    /// that is not an object, or a repeated name.
    static StringPairs JsonToDictionary(std::string_view text);
    static std::string Capitialize(std::string_view s);
    /// -1, 0 or 1; missing parts count as 0. Throws std::invalid_argument for a part that is
    /// not an integer.
    static int compareVersion(std::string_view versionOne, std::string_view versionTwo);

    /// An index drawn with the given weights, or -1 for an empty list or all weights 0.
    static int WeightRandom(const std::vector<int>& weights);

    /// Switches the app's whole log output on or off.
    static void DebugLogState(bool enabled);
    static float screenBoundsWidth();
    static float screenBoundsHeight();
};

template <class Map>
std::string GameUtils::DictionaryToJson(const Map& map) {
    std::string out = "{";
    bool first = true;
    for (const auto& [key, value] : map) {
        if (!first) out += ',';
        first = false;
        out += '"';
        out += key;
        out += "\": \"";
        out += value;
        out += '"';
    }
    out += '}';
    return out;
}

}  // namespace VexaGames::Utils
