#include "devserver/AdminApi.h"

#include <algorithm>
#include <nlohmann/json.hpp>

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
    void add(const json& row) {
        text_ += text_.empty() ? "[\n" : ",\n";
        text_ += row.dump(-1, ' ', false, json::error_handler_t::replace);
    }
    std::string finish() && { return text_.empty() ? "[]\n" : std::move(text_) + "\n]\n"; }

  private:
    std::string text_;
};

std::string rows(const json& list) {
    RowList out;
    for (const auto& row : list) out.add(row);
    return std::move(out).finish();
}

// A stored body as a JSON value; a text that does not parse within the nesting bound (for
// instance one stored before the bound existed) is shown as a string.
json storedBody(const Report& r) {
    if (r.kind != "error" && F::withinDepth(r.body, F::kMaxDepth)) {
        auto body = json::parse(r.body, nullptr, false);
        if (!body.is_discarded()) return body;
    }
    return r.body;
}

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

HttpReply AdminApi::events(const std::optional<std::string>& kind, std::int64_t limit) {
    RowList out;
    db_.run([&](Database::Transaction& tx) {
        ReportStore(tx).each(kind, std::clamp<std::int64_t>(limit, 1, kMaxRows),
                             [&](const Report& r) {
                                 out.add({{"id", r.id},
                                          {"kind", r.kind},
                                          {"name", r.name},
                                          {"device", r.device},
                                          {"playerId", r.playerId},
                                          {"receivedMs", r.receivedMs},
                                          {"body", storedBody(r)}});
                             });
    });
    return HttpReply::json(std::move(out).finish());
}

HttpReply AdminApi::faults() {
    return HttpReply::json(rows(faultList(faults_)));
}

HttpReply AdminApi::setFault(std::string_view body) {
    Fault fault;
    try {
        const auto j = F::parseObject(body);
        fault.path = F::optString(j, "path");
        if (fault.path.empty() || fault.path.front() != '/')
            throw BadRequest("\"path\" must start with /");
        const auto kind = FaultSwitches::kindFromName(F::optString(j, "kind"));
        if (!kind) throw BadRequest("\"kind\" must be delay, http500, empty, malformed or tips");
        fault.kind = *kind;
        const auto count = F::requireInt(j, "count");
        if (count < 0 || count > 1'000'000) throw BadRequest("\"count\" is out of range");
        fault.count = static_cast<int>(count);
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
