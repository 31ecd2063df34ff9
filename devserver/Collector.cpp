#include "devserver/Collector.h"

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
    std::size_t at = 0;
    while (at < text.size()) {
        const auto end = std::min(text.find('\n', at), text.size());
        if (text.compare(at, key.size(), key) == 0)
            return text.substr(at + key.size(), end - at - key.size());
        at = end + 1;
    }
    return {};
}

std::string clip(std::string s, std::size_t max) {
    if (s.size() <= max) return s;
    s.resize(max);
    while (!s.empty() && !PersonalData::isUtf8(s)) s.pop_back();  // never cut a character
    return s;
}

}  // namespace

Collector::Collector(Database& db, std::function<std::int64_t()> clock)
    : db_(db), clock_(std::move(clock)) {}

HttpReply Collector::event(std::string_view body) {
    Report r;
    try {
        const auto j = F::parseObject(body);
        r.name = F::optString(j, "eventName");
        if (r.name.empty()) throw BadRequest("missing \"eventName\"");
        F::checkStrings(j, {"version", "gamePackage", "userType"});
        F::optInt(j, "clientTime");
        r.device = F::optString(j, "deviceUDID");
        r.playerId = F::optString(j, "playerId");
        if (j.contains("extendParams")) {
            const auto& params = j.at("extendParams");
            if (!params.is_object()) throw BadRequest("\"extendParams\" is no object");
            for (const auto& [key, value] : params.items())
                if (value.is_structured()) throw BadRequest("\"extendParams\" holds no flat map");
        }
        r.body = j.dump();
    } catch (const BadRequest& e) {
        return HttpReply::text(400, std::string(e.what()) + "\n");
    }
    r.kind = "event";
    r.receivedMs = clock_();
    Database::Transaction tx(db_);
    ReportStore(tx).insert(r);
    tx.commit();
    return HttpReply::text(200, "ok", playerIdOf(r.playerId));
}

HttpReply Collector::login(std::string_view body) {
    Report r;
    try {
        const auto j = F::parseObject(body);
        for (const auto& [key, value] : j.items())
            if (!value.is_string() && !value.is_null())
                throw BadRequest("\"" + key + "\" is no string");
        r.device = F::optString(j, "deviceUDID");
        r.playerId = F::optString(j, "playerId");
        r.body = j.dump();
    } catch (const BadRequest& e) {
        return HttpReply::text(400, std::string(e.what()) + "\n");
    }
    r.kind = "login";
    r.name = "login";
    r.receivedMs = clock_();
    Database::Transaction tx(db_);
    ReportStore(tx).insert(r);
    tx.commit();
    return HttpReply::text(200, "ok", playerIdOf(r.playerId));
}

HttpReply Collector::error(std::string_view body) {
    auto text = unframe(body);
    if (!text) return HttpReply::text(400, "bad framing\n");
    if (!PersonalData::isUtf8(*text)) return HttpReply::text(400, "report is not UTF-8\n");
    Report r;
    r.kind = "error";
    r.name = clip(lineValue(*text, "ErrorCondition:"), 512);
    r.device = clip(lineValue(*text, "UDID:"), 256);
    r.receivedMs = clock_();
    r.body = std::move(*text);
    Database::Transaction tx(db_);
    ReportStore(tx).insert(r);
    tx.commit();
    return HttpReply::text(200, "ok");
}

std::optional<std::string> Collector::unframe(std::string_view body) {
    const auto zeros = [&](std::size_t from, std::size_t n) {
        return body.substr(from, n).find_first_not_of('\0') == std::string_view::npos;
    };
    if (body.size() < kLongFrameFrom) {
        if (body.size() < 4 || !zeros(body.size() - 4, 4)) return std::nullopt;
        return std::string(body.substr(0, body.size() - 4));
    }
    if (!zeros(0, 2) || !zeros(body.size() - 2, 2)) return std::nullopt;
    std::uint32_t length = 0;
    for (std::size_t i = 2; i < 6; ++i)
        length = (length << 8) | static_cast<unsigned char>(body[i]);
    if (length != body.size()) return std::nullopt;
    return std::string(body.substr(6, body.size() - 8));
}

}  // namespace brimo::devserver
