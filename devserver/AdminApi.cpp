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

std::string pretty(const json& j) {
    return j.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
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

HttpReply AdminApi::players() {
    json out = json::array();
    Database::Transaction tx(db_);
    for (const auto& p : PlayerStore(tx).all())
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
    return HttpReply::json(pretty(out));
}

HttpReply AdminApi::withdrawals() {
    json out = json::array();
    Database::Transaction tx(db_);
    for (const auto& w : WithdrawalStore(tx).all(kMaxRows))
        out.push_back({{"uuid", w.uuid},
                       {"playerId", w.playerId},
                       {"kind", w.kind},
                       {"amount", w.amount},
                       {"createdMs", w.createdMs},
                       {"realName", w.nameMasked},
                       {"account", w.accountMasked},
                       {"phoneNumber", w.phoneMasked}});
    return HttpReply::json(pretty(out));
}

HttpReply AdminApi::events(const std::optional<std::string>& kind, std::int64_t limit) {
    json out = json::array();
    Database::Transaction tx(db_);
    for (const auto& r : ReportStore(tx).list(kind, std::clamp<std::int64_t>(limit, 1, kMaxRows))) {
        json body = r.kind == "error" ? json(r.body) : json::parse(r.body, nullptr, false);
        out.push_back({{"id", r.id},
                       {"kind", r.kind},
                       {"name", r.name},
                       {"device", r.device},
                       {"playerId", r.playerId},
                       {"receivedMs", r.receivedMs},
                       {"body", body}});
    }
    return HttpReply::json(pretty(out));
}

HttpReply AdminApi::faults() {
    return HttpReply::json(pretty(faultList(faults_)));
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
    return HttpReply::json(pretty(faultList(faults_)));
}

}  // namespace brimo::devserver
