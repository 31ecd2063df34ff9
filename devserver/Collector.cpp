/*
 * Turns posted bodies into Report records and stores each in its own transaction. Events and
 * logins are parsed as JSON objects and checked against size limits, while error reports are first
 * taken out of their binary frame and checked for UTF-8. Device identifiers in the known fields
 * and lines are masked before the record is built, so the device column and the stored body carry
 * the masked form. Input that fails a check is answered with 400 before the clock is read or the
 * database is touched.
 */
#include "devserver/Collector.h"

#include <strings.h>

#include <nlohmann/json.hpp>

#include "devserver/PersonalData.h"
#include "devserver/ReportStore.h"
#include "devserver/RequestFields.h"

namespace brimo::devserver {

namespace {

using nlohmann::json;
using F = RequestFields;

// Short frames end in 4 zero bytes; the long form takes over at this body size.
constexpr std::size_t kLongFrameFrom = 32768;

// Limits of what one event or login record stores besides the strings of RequestFields.
constexpr std::size_t kMaxParams = 64;
// Sizes here are bytes, not characters: a value limit of 1024 holds 341 three-byte UTF-8
// characters.
constexpr std::size_t kMaxKey = 128;
constexpr std::size_t kMaxParamValue = 1024;

// Login fields that identify the device or its advertising account; stored masked.
bool isIdentifier(const std::string& key) {
    // Compared without regard to case, so "androidid" and "ANDROIDID" match as well. A new
    // identifier field has to be added here, or login stores it unmasked.
    static const char* const kIds[] = {"deviceIdfa", "deviceUDID", "AndroidID", "Android_id",
                                       "IMEI",       "OAID",       "idfa",      "udid"};
    for (const char* id : kIds)
        if (strcasecmp(key.c_str(), id) == 0) return true;
    return false;
}

// Gives the number only when the whole text is one. "42" gives 42; "42x" stops after two of three
// characters and gives 0, as do an empty text and a number too large for 64 bits.
std::int64_t playerIdOf(const std::string& text) {
    try {
        std::size_t used = 0;
        const auto id = std::stoll(text, &used);
        return used == text.size() ? id : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

// The value of the first line of `text` that starts with `key`.
std::string lineValue(const std::string& text, std::string_view key) {
    // The key must not contain a newline: a match then lies within the line, and the length
    // computed below cannot wrap around. A text without the key gives an empty string.
    std::size_t at = 0;
    while (at < text.size()) {
        // The last line may lack a newline; the end of the text then stands in for it.
        const auto end = std::min(text.find('\n', at), text.size());
        if (text.compare(at, key.size(), key) == 0)
            return text.substr(at + key.size(), end - at - key.size());
        at = end + 1;
    }
    return {};
}

// The limit is in bytes. If it falls inside a three-byte character, up to two leftover bytes are
// dropped, so the result may be slightly shorter than the limit. The input should be valid UTF-8,
// because an earlier bad byte would make the loop drop everything from there on.
std::string clip(std::string s, std::size_t max) {
    if (s.size() <= max) return s;
    s.resize(max);
    while (!s.empty() && !PersonalData::isUtf8(s)) s.pop_back();  // never cut a character
    return s;
}

// Masks the value of every line of `text` that starts with `key`.
void maskLineValues(std::string& text, std::string_view key) {
    std::size_t at = 0;
    while (at < text.size()) {
        auto end = std::min(text.find('\n', at), text.size());
        if (text.compare(at, key.size(), key) == 0) {
            const auto from = at + key.size();
            const auto masked = PersonalData::maskIdentifier(
                std::string_view(text).substr(from, end - from));
            text.replace(from, end - from, masked);
            // The masked value may differ in length from the original, so the line's end is
            // computed again; with the old end the scan could skip a line or restart in the middle
            // of one.
            end = from + masked.size();
        }
        at = end + 1;
    }
}

}  // namespace

Collector::Collector(Database& db, std::function<std::int64_t()> clock)
    : db_(db), clock_(std::move(clock)) {}

// Copies known fields into a new JSON object instead of storing the body as received, so unknown
// top-level fields are dropped.
HttpReply Collector::event(std::string_view body) {
    Report r;
    try {
        const auto j = F::parseObject(body);
        r.name = F::optString(j, "eventName");
        if (r.name.empty()) throw BadRequest("missing \"eventName\"");
        const auto deviceUDID = F::optString(j, "deviceUDID");
        // From here on only the masked form is used, both for the device column and for the stored
        // deviceUDID.
        r.device = PersonalData::maskIdentifier(deviceUDID);
        r.playerId = F::optString(j, "playerId");
        // The stored record holds the event's own fields only, each within its limit.
        json stored = {{"eventName", r.name}};
        for (const char* key : {"version", "gamePackage", "userType"})
            if (j.contains(key)) stored[key] = F::optString(j, key);
        if (j.contains("clientTime")) stored["clientTime"] = F::optInt(j, "clientTime");
        if (j.contains("deviceUDID")) stored["deviceUDID"] = r.device;
        if (j.contains("playerId")) stored["playerId"] = r.playerId;
        if (j.contains("extendParams")) {
            const auto& params = j.at("extendParams");
            if (!params.is_object()) throw BadRequest("\"extendParams\" is no object");
            // Counted before the entries are visited, so an oversized map is refused without a
            // walk through it.
            if (params.size() > kMaxParams)
                throw BadRequest("\"extendParams\" has more than " +
                                 std::to_string(kMaxParams) + " entries");
            for (const auto& [key, value] : params.items()) {
                // Arrays and objects are refused; strings, numbers, booleans and null pass. Only
                // strings need the length check on the value.
                if (value.is_structured()) throw BadRequest("\"extendParams\" holds no flat map");
                if (key.size() > kMaxKey || (value.is_string() && value.get_ref<const std::string&>().size() > kMaxParamValue))
                    throw BadRequest("\"extendParams\" entry \"" + clip(key, 64) + "\" is too long");
            }
            stored["extendParams"] = params;
        }
        r.body = stored.dump();
    } catch (const BadRequest& e) {
        return HttpReply::text(400, std::string(e.what()) + "\n");
    }
    r.kind = "event";
    r.receivedMs = clock_();
    db_.run([&](Database::Transaction& tx) {
        ReportStore(tx).insert(r);
        tx.commit();
    });
    // The reply carries the player's number, or 0 when the id is missing or not numeric; such an
    // event is stored all the same.
    return HttpReply::text(200, "ok", playerIdOf(r.playerId));
}

// Unlike event, this keeps the fields the client sent, so the checks run over all of them: at most
// 64 fields, each a string or null.
HttpReply Collector::login(std::string_view body) {
    Report r;
    try {
        auto j = F::parseObject(body);
        if (j.size() > kMaxParams)
            throw BadRequest("more than " + std::to_string(kMaxParams) + " fields");
        for (auto& [key, value] : j.items()) {
            if (!value.is_string() && !value.is_null())
                throw BadRequest("\"" + clip(key, 64) + "\" is no string");
            if (key.size() > kMaxKey) throw BadRequest("a field name is too long");
            const auto text = F::optString(j, key.c_str());
            // Replaces the value in place through the reference. No key is added or removed, so
            // the iteration stays valid.
            if (isIdentifier(key)) value = PersonalData::maskIdentifier(text);
        }
        // Read after the loop on purpose: the field is masked by now, and reading it earlier would
        // put the raw identifier into the device column.
        r.device = F::optString(j, "deviceUDID");
        r.playerId = F::optString(j, "playerId");
        r.body = j.dump();
    } catch (const BadRequest& e) {
        return HttpReply::text(400, std::string(e.what()) + "\n");
    }
    r.kind = "login";
    r.name = "login";
    r.receivedMs = clock_();
    db_.run([&](Database::Transaction& tx) {
        ReportStore(tx).insert(r);
        tx.commit();
    });
    return HttpReply::text(200, "ok", playerIdOf(r.playerId));
}

// The order matters: unframe, check the encoding, mask, and only then pick out the columns and
// move the text into the body.
HttpReply Collector::error(std::string_view body) {
    auto text = unframe(body);
    if (!text) return HttpReply::text(400, "bad framing\n");
    if (!PersonalData::isUtf8(*text)) return HttpReply::text(400, "report is not UTF-8\n");
    // Masks each line starting with one of these labels. The match is exact and only at the start
    // of a line.
    for (const char* key : {"UDID:", "IDFA:", "IMEI:"}) maskLineValues(*text, key);
    Report r;
    r.kind = "error";
    r.name = clip(lineValue(*text, "ErrorCondition:"), 512);
    // Taken from the masked text, so this is the masked identifier.
    r.device = clip(lineValue(*text, "UDID:"), 256);
    r.receivedMs = clock_();
    // The text is moved away here, so the columns above have to be read first.
    r.body = std::move(*text);
    db_.run([&](Database::Transaction& tx) {
        ReportStore(tx).insert(r);
        tx.commit();
    });
    return HttpReply::text(200, "ok");
}

// The total body size alone decides which form is expected. A 5-byte text arrives as 9 bytes in
// the short form.
std::optional<std::string> Collector::unframe(std::string_view body) {
    const auto zeros = [&](std::size_t from, std::size_t n) {
        return body.substr(from, n).find_first_not_of('\0') == std::string_view::npos;
    };
    // Short form: a body of exactly 4 zero bytes is valid and gives an empty text.
    if (body.size() < kLongFrameFrom) {
        if (body.size() < 4 || !zeros(body.size() - 4, 4)) return std::nullopt;
        return std::string(body.substr(0, body.size() - 4));
    }
    // This branch has at least 32768 bytes, so the fixed offsets below stay inside the body.
    if (!zeros(0, 2) || !zeros(body.size() - 2, 2)) return std::nullopt;
    std::uint32_t length = 0;
    // Assembles bytes 2 to 5, highest first. A text of 32764 bytes makes a body of 32772, sent as
    // 00 00 80 04.
    for (std::size_t i = 2; i < 6; ++i)
        length = (length << 8) | static_cast<unsigned char>(body[i]);
    if (length != body.size()) return std::nullopt;
    // Leaves out the 6 bytes in front and the 2 behind, 8 in total.
    return std::string(body.substr(6, body.size() - 8));
}

}  // namespace brimo::devserver
