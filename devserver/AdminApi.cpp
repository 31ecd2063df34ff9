/*
 * Builds the JSON answers of the admin paths and changes the fault switches. Players and
 * withdrawals are copied out of the database in one transaction and turned into rows after it,
 * while events, which can be large, are read by EventStream page by page as the answer is sent,
 * with a transaction for each page. The lists share one layout, a JSON array with one compact row
 * per line. setFault checks the complete request before it touches the shared switches.
 */
#include "devserver/AdminApi.h"

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>

#include "devserver/PersonalData.h"
#include "devserver/PlayerStore.h"
#include "devserver/ReportStore.h"
#include "devserver/RequestFields.h"
#include "devserver/WithdrawalStore.h"

namespace brimo::devserver {

namespace {

using nlohmann::json;
using F = RequestFields;

constexpr std::int64_t kMaxRows = 1000;

// One row per line, each row compact: the size of the answer follows the size of the rows,
// however their values nest.
class RowList {
  public:
    // An empty text_ means that no row has been added yet, which decides between the opening
    // bracket and a comma. Bytes that are not UTF-8 are replaced in the dump, where the default
    // handler would throw.
    void add(const json& row) {
        text_ += text_.empty() ? "[\n" : ",\n";
        text_ += row.dump(-1, ' ', false, json::error_handler_t::replace);
    }
    // Moves the text out, so it is called once, on a list that is then given up.
    std::string finish() && { return text_.empty() ? "[]\n" : std::move(text_) + "\n]\n"; }

  private:
    std::string text_;
};

std::string rows(const json& list) {
    RowList out;
    for (const auto& row : list) out.add(row);
    return std::move(out).finish();
}

// Takes three bytes at a time as one 24-bit number and writes it as four 6-bit digits, with = for
// each missing byte. "Hi" is 0x48 0x69, so n becomes 0x486900; its digits 18, 6 and 36 give SGk,
// and the padding makes it SGk=.
std::string base64(std::string_view in) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((in.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < in.size(); i += 3) {
        // The cast keeps a negative char from setting the upper bits of n.
        std::uint32_t n = static_cast<unsigned char>(in[i]) << 16;
        if (i + 1 < in.size()) n |= static_cast<unsigned char>(in[i + 1]) << 8;
        if (i + 2 < in.size()) n |= static_cast<unsigned char>(in[i + 2]);
        out += kDigits[(n >> 18) & 63];
        out += kDigits[(n >> 12) & 63];
        out += i + 1 < in.size() ? kDigits[(n >> 6) & 63] : '=';
        out += i + 2 < in.size() ? kDigits[n & 63] : '=';
    }
    return out;
}

// A text that is not UTF-8 can only be shown faithfully in base64; any other is shown as
// text unless base64 is shorter (JSON spends six bytes on a control byte).
bool showsShorterInBase64(std::string_view text) {
    if (!PersonalData::isUtf8(text)) return true;
    std::size_t inJson = 0;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\n' || c == '\t' || c == '\r' || c == '"' || c == '\\')
            inJson += 2;
        else
            inJson += c < 0x20 ? 6 : 1;
    }
    // A tie stays text. One control byte followed by abc takes 8 bytes in base64 and 6 + 3 = 9 in
    // JSON, so base64 wins; abcd takes 8 against 4 and stays text.
    return (text.size() + 2) / 3 * 4 < inJson;
}

json eventRow(const Report& r) {
    json row = {{"id", r.id},           {"kind", r.kind},         {"name", r.name},
                {"device", r.device},   {"playerId", r.playerId}, {"receivedMs", r.receivedMs}};
    // A stored body as a JSON value; a text that does not parse within the nesting bound (for
    // instance one stored before the bound existed) is shown as a string.
    if (r.kind != "error" && F::withinDepth(r.body, F::kMaxDepth)) {
        // Parsed without exceptions; a text that is not JSON falls through to the string forms
        // below.
        auto body = json::parse(r.body, nullptr, false);
        if (!body.is_discarded()) {
            row["body"] = std::move(body);
            return row;
        }
    }
    if (showsShorterInBase64(r.body))
        row["bodyBase64"] = base64(r.body);
    else
        row["body"] = r.body;
    return row;
}

/// The rows of `GET /admin/events`, read and written a page at a time.
class EventStream {
  public:
    EventStream(Database& db, std::optional<std::string> kind, std::int64_t limit,
                std::int64_t beforeId)
        : db_(db), kind_(std::move(kind)), left_(limit), before_(beforeId) {}

    // Each call returns the next piece of the answer, and an empty string once the array has been
    // closed. before_ follows the id of the last row written, so the next page goes on below it
    // even if newer rows arrive in between. With a limit of 40 and enough rows the pages ask for
    // 16, 16 and 8; after the third left_ is 0 and the array is closed.
    std::string next() {
        if (done_) return {};
        std::string out;
        std::int64_t cutAt = 0, cutRows = 0;
        bool more = false;
        db_.run([&](Database::Transaction& tx) {
            ReportStore store(tx);
            const auto asked = std::min(left_, kPageRows);
            std::int64_t got = 0;
            store.each(kind_, asked, before_, [&](const Report& r) {
                const auto text = eventRow(r).dump(-1, ' ', false, json::error_handler_t::replace);
                // The first row goes out whatever its size, so a caller who asks on from a cut
                // gets at least one row further each time.
                if (shown_ > 0 && sent_ + out.size() + text.size() > AdminApi::kMaxAnswerBytes) {
                    cutAt = r.id;
                    return false;
                }
                out += shown_ == 0 ? "[\n" : ",\n";
                out += text;
                ++shown_;
                ++got;
                --left_;
                before_ = r.id;
                return out.size() < kPageBytes;
            });
            // cutAt is the id of the row that did not fit, and the bound cutAt + 1 includes that
            // row in the count and in the follow-up request. Without a cut, a page that stays
            // short of both its row and its byte limit means that the store has no more rows.
            if (cutAt > 0)
                cutRows = store.count(kind_, left_, cutAt + 1);
            else
                more = left_ > 0 && (got == asked || out.size() >= kPageBytes);
        });
        if (!more) {
            if (cutAt > 0)
                out += ",\n" + json{{"cut",
                                    {{"rows", cutRows},
                                     {"before", cutAt + 1},
                                     {"note", "the answer stops at " +
                                                  std::to_string(AdminApi::kMaxAnswerBytes) +
                                                  " bytes; ask with before=" +
                                                  std::to_string(cutAt + 1) + " for the rest"}}}}
                                  .dump();
            out += shown_ > 0 ? "\n]\n" : "[]\n";
            done_ = true;
        }
        sent_ += out.size();
        return out;
    }

  private:
    static constexpr std::int64_t kPageRows = 16;
    static constexpr std::size_t kPageBytes = 1024 * 1024;

    Database& db_;
    std::optional<std::string> kind_;
    std::int64_t left_;
    std::int64_t before_;
    std::int64_t shown_ = 0;
    std::size_t sent_ = 0;
    bool done_ = false;
};

json faultList(const FaultSwitches& faults) {
    json out = json::array();
    for (const auto& f : faults.active())
        out.push_back({{"path", f.path},
                       {"kind", FaultSwitches::name(f.kind)},
                       {"count", f.count},
                       {"delay_ms", f.delayMs}});
    return out;
}

}  // namespace

// An id that matches no player gives an empty array, not an error.
HttpReply AdminApi::players(std::optional<std::int64_t> id) {
    std::vector<Player> all;
    db_.run([&](Database::Transaction& tx) {
        PlayerStore store(tx);
        if (!id) {
            all = store.all();
        } else if (auto one = store.findById(*id)) {
            all.push_back(std::move(*one));
        }
    });
    json out = json::array();
    for (const auto& p : all)
        out.push_back({{"id", p.id},
                       {"device", p.device},
                       {"gamePackage", p.gamePackage},
                       {"appVersion", p.appVersion},
                       {"channel", p.channel},
                       {"sumCash", static_cast<double>(p.cents) / 100.0},
                       {"cents", p.cents},
                       {"gold", p.gold},
                       {"hasRedPacket", p.hasRedPacket},
                       {"packetsOpened", p.packetsOpened},
                       {"lastGrantMs", p.lastGrantMs},
                       {"bubblesLeft", p.bubblesLeft},
                       {"goldList", p.goldList},
                       {"createdMs", p.createdMs},
                       {"seenMs", p.seenMs}});
    return HttpReply::json(rows(out));
}

HttpReply AdminApi::withdrawals() {
    std::vector<Withdrawal> all;
    db_.run([&](Database::Transaction& tx) { all = WithdrawalStore(tx).all(kMaxRows); });
    json out = json::array();
    for (const auto& w : all)
        out.push_back({{"uuid", w.uuid},
                       {"playerId", w.playerId},
                       {"kind", w.kind},
                       {"amount", w.amount},
                       {"createdMs", w.createdMs},
                       {"realName", w.nameMasked},
                       {"account", w.accountMasked},
                       {"phoneNumber", w.phoneMasked}});
    return HttpReply::json(rows(out));
}

HttpReply AdminApi::events(const std::optional<std::string>& kind, std::int64_t limit,
                           std::int64_t beforeId) {
    // Shared with the closure below, which keeps the stream's position alive after this method
    // returns. The stream refers to db_, so the database must outlive the answer. A limit outside
    // 1..1000 is clamped, not refused.
    auto rows = std::make_shared<EventStream>(db_, kind, std::clamp<std::int64_t>(limit, 1, kMaxRows),
                                              beforeId);
    HttpReply reply = HttpReply::json("");
    reply.stream = [rows] { return rows->next(); };
    return reply;
}

HttpReply AdminApi::faults() {
    return HttpReply::json(rows(faultList(faults_)));
}

HttpReply AdminApi::setFault(std::string_view body) {
    Fault fault;
    // The checks all run before faults_.set, so a refused request leaves the switches as they
    // were.
    try {
        const auto j = F::parseObject(body);
        fault.path = F::optString(j, "path");
        if (fault.path.empty() || fault.path.front() != '/')
            throw BadRequest("\"path\" must start with /");
        const auto kind = FaultSwitches::kindFromName(F::optString(j, "kind"));
        if (!kind) throw BadRequest("\"kind\" must be delay, http500, empty, malformed or tips");
        fault.kind = *kind;
        const auto count = F::requireInt(j, "count");
        // The range is checked before the cast to int, which could otherwise change the value.
        if (count < 0 || count > 1'000'000) throw BadRequest("\"count\" is out of range");
        fault.count = static_cast<int>(count);
        // Without "delay_ms" the default in Fault stays in force.
        if (j.contains("delay_ms")) {
            const auto delay = F::optInt(j, "delay_ms");
            if (delay < 0 || delay > 60000) throw BadRequest("\"delay_ms\" is out of range");
            fault.delayMs = static_cast<int>(delay);
        }
    } catch (const BadRequest& e) {
        return HttpReply::text(400, std::string(e.what()) + "\n");
    }
    faults_.set(fault);
    return HttpReply::json(rows(faultList(faults_)));
}

}  // namespace brimo::devserver
