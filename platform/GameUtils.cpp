#include "platform/GameUtils.h"

#include <openssl/evp.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>

#include "config/AppConfig.h"
#include "platform/DeviceUtils.h"
#include "platform/Guid.h"
#include "platform/TextCase.h"
#include "runtime/app/Screen.h"
#include "runtime/core/Random.h"
#include "runtime/json/JsonText.h"
#include "runtime/log/Log.h"
#include "runtime/storage/Prefs.h"
#include "runtime/time/Time.h"
#include "runtime/ui/Utf8.h"

namespace VexaGames::Utils {

using namespace std::chrono;

namespace {

// Pads but never cuts: 7 gives "07" and 125 gives "125".
std::string TwoDigits(std::int64_t v) {
    if (v == 0) return "00";
    if (v < 10) return "0" + std::to_string(v);
    return std::to_string(v);
}

std::string Pad(long v, int width) {
    std::string s = std::to_string(v);
    while (static_cast<int>(s.size()) < width) s.insert(s.begin(), '0');
    return s;
}

// Converts code point by code point and writes no byte order mark, so a digest covers just the
// text's own bytes. TextEncoding::Unicode means UTF-16 with the low byte first.
std::string Encode(std::string_view utf8, TextEncoding encoding) {
    if (encoding == TextEncoding::UTF8) return std::string(utf8);
    std::string out;
    for (std::size_t pos = 0; pos < utf8.size();) {
        char32_t c = rt::utf8::Next(utf8, pos);
        switch (encoding) {
            case TextEncoding::ASCII:
                // One '?' per code point, not per byte: "é" takes two bytes in UTF-8 but gives a
                // single '?'.
                out += c < 0x80 ? static_cast<char>(c) : '?';
                break;
            case TextEncoding::Unicode:
            case TextEncoding::BigEndianUnicode: {
                auto unit = [&](char16_t u) {
                    char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
                    if (encoding == TextEncoding::Unicode)
                        out += {lo, hi};
                    else
                        out += {hi, lo};
                };
                if (c < 0x10000) {
                    unit(static_cast<char16_t>(c));
                } else {
                    // Code points past 0xFFFF need a surrogate pair. For U+1F600, v is 0xF600; its
                    // upper bits 0x3D give 0xD83D and its lower ten bits 0x200 give 0xDE00.
                    char32_t v = c - 0x10000;
                    unit(static_cast<char16_t>(0xD800 + (v >> 10)));
                    unit(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
                }
                break;
            }
            case TextEncoding::UTF32:
                // Lowest byte first, so "A" becomes 41 00 00 00.
                for (int i = 0; i < 4; ++i) out += static_cast<char>((c >> (8 * i)) & 0xFF);
                break;
            case TextEncoding::UTF8:
                break;
        }
    }
    return out;
}

std::string Md5Hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // The unique_ptr frees the context on the throwing path as well.
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // Each EVP step returns 1 on success. The chain stops at the first failure, so no step runs on
    // a context that was not set up.
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1 ||
        EVP_DigestUpdate(ctx.get(), bytes.data(), bytes.size()) != 1 ||
        EVP_DigestFinal_ex(ctx.get(), digest, &size) != 1)
        throw std::runtime_error("MD5 is not available");
    static const char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (unsigned int i = 0; i < size; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 0xF];
    }
    return out;
}

// from_chars takes no leading '+', so one is removed first. The number must use up the whole part
// and fit an int: "", "3a" and "99999999999" all throw.
int ParseVersionPart(std::string_view part) {
    std::string_view digits = part;
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    int value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size())
        throw std::invalid_argument("version part \"" + std::string(part) + "\" is not an integer");
    return value;
}

// Keeps empty parts: "1..2" gives "1", "" and "2", and an empty text gives one empty part. The
// views point into the caller's text, which must outlive them.
std::vector<std::string_view> SplitDots(std::string_view s) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        std::size_t dot = s.find('.', start);
        parts.push_back(s.substr(start, dot == std::string_view::npos ? dot : dot - start));
        if (dot == std::string_view::npos) return parts;
        start = dot + 1;
    }
}

}  // namespace

std::string GameUtils::GetUDID() {
    rt::Prefs& prefs = rt::Prefs::Instance();
    if (prefs.HasKey(CommonUtils_UDID)) return prefs.GetString(CommonUtils_UDID);
    std::string udid = Guid::NewGuid().ToString() + "-" + std::to_string(CurrentTimeMillis());
    prefs.SetString(CommonUtils_UDID, udid);
    return udid;
}

// The device's id is asked for on each call and takes precedence over the stored one. It is not
// written to the preferences itself, so the stored value is always a generated id.
std::string GameUtils::GetAccount() {
    std::string account = DeviceUtils::getDeviceIdfa();
    if (!account.empty()) return account;
    rt::Prefs& prefs = rt::Prefs::Instance();
    account = prefs.GetString(kAccountKey);
    if (account.empty()) {
        account = Guid::NewGuid().ToStringN();
        prefs.SetString(kAccountKey, account);
    }
    return account;
}

std::string GameUtils::GetUserLabel() {
    return rt::Prefs::Instance().GetString(kUserLabelKey, "");
}

std::int64_t GameUtils::CurrentTimeMillis() {
    return rt::Calendar::NowMillis();
}

void GameUtils::SetTimeSource(std::function<std::int64_t()> nowMillis) {
    rt::Calendar::SetSource(std::move(nowMillis));
}

DateTime GameUtils::ConvertTimeMillis(std::int64_t ms) {
    return Jan1st1970 + milliseconds(ms);
}

bool GameUtils::isSameDay(std::int64_t ms) {
    // 0 stands for "no time", not for 1 January 1970.
    if (ms == 0) return false;
    // floor rounds towards the past, so a time before 1970 still falls on its own day;
    // duration_cast would round it towards 1970.
    return floor<days>(ConvertTimeMillis(ms)) ==
           floor<days>(ConvertTimeMillis(CurrentTimeMillis()));
}

std::int64_t GameUtils::getTodayZeroTime(std::int64_t ms) {
    DateTime base = ConvertTimeMillis(ms != 0 ? ms : CurrentTimeMillis());
    // For 90000000, which is 01:00 on 2 January 1970, this gives 86400000.
    return duration_cast<milliseconds>(floor<days>(base) - Jan1st1970).count();
}

int GameUtils::GetTimeIntervalDays(DateTime old, DateTime now) {
    // Counts date changes, not spans of 24 hours: from 23:59 to 00:01 the next day is 1. The
    // result is negative when now lies on an earlier date.
    return static_cast<int>((floor<days>(now) - floor<days>(old)).count());
}

std::string GameUtils::TimeFormat(DateTime time) {
    auto day = floor<days>(time);
    year_month_day ymd{day};
    // Milliseconds are cut off, not rounded, so 59.999 s shows as 59.
    hh_mm_ss hms{floor<seconds>(time - day)};
    return Pad(static_cast<int>(ymd.year()), 4) + "/" + Pad(static_cast<unsigned>(ymd.month()), 2) +
           "/" + Pad(static_cast<unsigned>(ymd.day()), 2) + " " + Pad(hms.hours().count(), 2) +
           ":" + Pad(hms.minutes().count(), 2) + ":" +
           Pad(static_cast<long>(hms.seconds().count()), 2);
}

// Takes out whole hours, then whole minutes, and drops what is below a second: 90061000 ms is 25
// h, 1 min and 1 s, shown as "25:01:01".
std::string GameUtils::formatLeftTime(std::int64_t left) {
    std::int64_t hours = left / HOUR_IN_MILLIS;
    std::int64_t rest = left - hours * HOUR_IN_MILLIS;
    std::int64_t minutes = rest / MINUTE_IN_MILLIS;
    std::int64_t rest2 = rest - minutes * MINUTE_IN_MILLIS;
    std::int64_t secs = rest2 / 1000;
    return TwoDigits(hours) + ":" + TwoDigits(minutes) + ":" + TwoDigits(secs);
}

void GameUtils::RecordTime(const std::function<void()>& action, const std::string& name) {
    const rt::WallClock::Instant start = rt::WallClock::Now();
    action();
    const auto elapsed = std::llround(rt::WallClock::SecondsSince(start) * 1000.0);
    rt::Log::Info("Execute " + name + ": " + std::to_string(elapsed) + "ms");
}

std::optional<std::string> GameUtils::MD5Encrypt(std::string_view input) {
    return MD5Encrypt(input, TextEncoding::UTF8);
}

std::optional<std::string> GameUtils::MD5Encrypt(std::string_view input, TextEncoding encoding) {
    if (input.empty()) return std::nullopt;
    return Md5Hex(Encode(input, encoding));
}

std::optional<std::string> GameUtils::MD5Encrypt(std::string_view input, int length) {
    auto digest = MD5Encrypt(input);
    // Any length other than 16 gives all 32 characters.
    if (digest && length == 16) return digest->substr(8, 16);
    return digest;
}

std::string GameUtils::GetNetSign(std::int64_t userID, std::string_view content,
                                  std::int64_t currentTimeMillis) {
    std::string key;
    if (auto* config = BuildTools::Config::AppConfig::Instance())
        key = config->vexaMd5Key;
    else
        rt::Log::Error("GetNetSign: no build configuration, signing without a key");
    // The order is fixed and nothing separates the parts: id 7, content "a=1" and time 1000 start
    // the text with "7a=11000". Whoever checks the signature must build the same text.
    std::string text = std::to_string(userID);
    text.append(content);
    text += std::to_string(currentTimeMillis);
    text += key;
    return *MD5Encrypt(text);  // never empty: the id alone has digits
}

GameUtils::StringPairs GameUtils::JsonToDictionary(std::string_view text) {
    using Json = nlohmann::ordered_json;
    std::set<std::string> seen;
    std::string duplicate;
    rt::json::Result<Json> parsed =
        rt::json::ParseText(text, [&](int depth, Json::parse_event_t event, Json& value) {
            // Repeated names are caught while parsing, because the finished object no longer shows
            // them. Depth 1 is the outermost object, so names may repeat in different nested
            // objects.
            if (depth == 1 && event == Json::parse_event_t::key &&
                !seen.insert(value.get<std::string>()).second && duplicate.empty())
                duplicate = value.get<std::string>();
            // Returning false would make the parser discard the value.
            return true;
        });
    if (!parsed) throw std::invalid_argument(parsed.error);
    const Json& doc = *parsed;
    if (!doc.is_object()) throw std::invalid_argument("JSON text is not an object");
    if (!duplicate.empty())
        throw std::invalid_argument("JSON object has the name \"" + duplicate + "\" twice");
    StringPairs out;
    // Strings lose their quotes, and other values become compact JSON: {"a":"x","b":[1,2]} gives
    // ("a", "x") and ("b", "[1,2]").
    for (auto& [name, value] : doc.items())
        out.emplace_back(name, value.is_string() ? value.get<std::string>() : value.dump());
    return out;
}

std::string GameUtils::Capitialize(std::string_view s) {
    return CapitalizeFirst(s);
}

// Compares numbers, not text: "1.10" is above "1.9", and "1.0" equals "1". It stops at the first
// difference, so later parts are not checked: "2.x" against "1.0" returns 1 without throwing.
int GameUtils::compareVersion(std::string_view versionOne, std::string_view versionTwo) {
    auto one = SplitDots(versionOne);
    auto two = SplitDots(versionTwo);
    for (std::size_t i = 0;; ++i) {
        if (i >= one.size() && i >= two.size()) return 0;
        int a = i < one.size() ? ParseVersionPart(one[i]) : 0;
        int b = i < two.size() ? ParseVersionPart(two[i]) : 0;
        if (a > b) return 1;
        if (a < b) return -1;
    }
}

int GameUtils::WeightRandom(const std::vector<int>& weights) {
    // Summed in 64 bits so that large weights cannot overflow.
    std::int64_t sum = 0;
    for (int w : weights) sum += w;
    // Weights are small counts; a sum past the int range could not be drawn from anyway.
    int r = sum > 0 ? rt::Random::Range(0, static_cast<int>(std::min<std::int64_t>(sum, INT32_MAX)))
                    : 0;
    std::int64_t running = 0;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        running += weights[i];
        // The running total must exceed r, so an entry of weight 0 is not picked. With weights 1,
        // 0, 3, r = 0 picks index 0 and r = 1 picks index 2.
        if (running > r) return static_cast<int>(i);
    }
    return -1;
}

void GameUtils::DebugLogState(bool enabled) {
    rt::Log::SetOutputEnabled(enabled);
}

float GameUtils::screenBoundsWidth() {
    return static_cast<float>(rt::Screen::width());
}

float GameUtils::screenBoundsHeight() {
    return static_cast<float>(rt::Screen::height());
}

}  // namespace VexaGames::Utils
